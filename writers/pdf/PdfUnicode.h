#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "image/Utf8Text.h"

namespace quoralt {

// The UTF-16 code units of one code point, big-endian, as hex digits: "0041", "D83DDE00".
std::string Utf16BeHex(char32_t codePoint);

// A PDF text string: printable ASCII as it is, anything else as UTF-16BE with its
// byte order mark, so every reader shows any script.
std::string PdfTextString(std::string_view utf8);

}  // namespace quoralt
