#pragma once

#include <string>
#include <string_view>

namespace quoralt {

// Appends text as a JSON string, quotes included: '"' and '\' escaped, control
// characters (and DEL) as \u00XX, every byte that is not UTF-8 as \ufffd, so the
// result is always valid JSON (and a valid JavaScript string literal).
void AppendJsonString(std::string& out, std::string_view text);

// The same as a new string.
std::string JsonString(std::string_view text);

}  // namespace quoralt
