#pragma once

#include <string_view>

namespace quoralt {

// Writes one line to the standard error stream for a failure that is dropped on
// purpose: why it may be dropped, and what it was (the exception being handled, when
// called from a catch block). Never throws.
void LogIgnoredFailure(std::string_view why) noexcept;

}  // namespace quoralt
