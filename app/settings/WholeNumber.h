#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quoralt {

// A whole number as the program reads one from text: optional leading
// spaces, an optional sign, then decimal digits or "$" and up to eight
// hexadecimal digits (taken as a 32-bit pattern). nullopt for anything else,
// including a decimal number outside the 32-bit range.
std::optional<int32_t> ParseWholeNumber(const std::string& text);

}  // namespace quoralt
