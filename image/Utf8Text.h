#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quoralt {

// The code points of UTF-8 text; each byte that starts no valid sequence gives U+FFFD,
// so a broken title still comes out, marked where it broke.
std::vector<char32_t> Utf8CodePoints(std::string_view text);

// UTF-8 of code points (each a valid character, as Utf8CodePoints gives them).
std::string Utf8Text(const std::vector<char32_t>& codePoints);

}  // namespace quoralt
