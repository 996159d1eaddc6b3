#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quoralt {

// The character text that stands for bytes that are not UTF-8.
constexpr char32_t ReplacementCharacter = 0xFFFD;

// The length in bytes of the UTF-8 character at text[at] (1 to 4), its code point
// in codePoint when given; 0 when the bytes there are not one: a stray or cut-off
// byte, an overlong form, a surrogate or a value past U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at, char32_t* codePoint = nullptr);

// Appends the UTF-8 bytes of a character (a code point up to U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t codePoint);

// True when all of text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace quoralt
