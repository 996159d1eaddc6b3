#pragma once

#include <optional>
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

// Reads the whole list file and parses it; a sitemap.xml (see LooksLikeSitemap) gives
// its pages' addresses instead, and throws Error (BadData) when it does not parse. A file that cannot be
// opened or read throws Error with the input/output error's text ("File not found", "File access denied",
// "I/O error <number>").
std::vector<std::string> ReadAddressListFile(const std::string& fileName);

// Why a line of a list can be no address at all, in words, or nullopt for a line the
// browser is to try: text that is not valid UTF-8, that holds control characters
// (C0, DEL or C1), or that names a script (a javascript: address, in any letter case,
// after any leading spaces). An empty line is left to the browser.
std::optional<std::string> ReasonNotAnAddress(std::string_view line);

// The address as a log line shows it: cut after MaxLoggedCharacters characters with
// an ellipsis, line breaks as spaces, other control characters as \xNN and bytes that are not UTF-8 as
// U+FFFD, so that no line can flood or garble a log.
constexpr std::size_t MaxLoggedCharacters = 200;
std::string AddressForLog(std::string_view address);

}  // namespace quoralt
