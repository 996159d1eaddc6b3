#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quoralt {

// The addresses of a list file, one per line, kept byte for byte: a line ends at a line
// feed (a carriage return before it is dropped), a carriage return anywhere else is
// dropped and the line goes on, character 26 (Ctrl+Z) ends the file, nothing is trimmed
// and no line is skipped. A line end at the very end adds no empty line; an empty file
// gives one empty address.
std::vector<std::string> ParseAddressList(std::string_view text);

// Reads the whole list file and parses it. A file that cannot be opened or read throws
// Error with the input/output error's text ("File not found", "File access denied",
// "I/O error <number>").
std::vector<std::string> ReadAddressListFile(const std::string& fileName);

}  // namespace quoralt
