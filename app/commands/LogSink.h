#pragma once

#include <string>

namespace quoralt {

// The "Debug:" log panel as the output sees it: one line per completed operation.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void AppendLine(const std::string& line) = 0;
};

}  // namespace quoralt
