#pragma once

#include <stdexcept>
#include <string>

namespace quoralt {

// The one failure type of the program. Its message is the text the user sees.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quoralt
