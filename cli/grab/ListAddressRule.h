#pragma once

#include <optional>
#include <string>

namespace quoralt {

// Lists of addresses are often made by others (crawlers, exports), so a line of a
// list may not open a file of this machine unless the user says so. A line is
// judged as the browser would complete it: an absolute path is a file address too.
// Returns why the line is refused, or nullopt.
std::optional<std::string> ReasonListLineRefused(const std::string& line, bool allowFileUrls);

}  // namespace quoralt
