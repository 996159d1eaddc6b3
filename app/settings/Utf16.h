#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Utf8.h"

namespace quoralt {

// UTF-8 to UTF-16 little-endian bytes. A byte that does not start a
// well-formed sequence becomes U+FFFD.
std::vector<uint8_t> Utf8ToUtf16Le(const std::string& text);

// UTF-16 little-endian bytes to UTF-8. A lone surrogate becomes U+FFFD; an odd
// last byte is ignored. With stopAtNul the text ends at the first NUL.
std::string Utf16LeToUtf8(const std::vector<uint8_t>& bytes, bool stopAtNul);

}  // namespace quoralt
