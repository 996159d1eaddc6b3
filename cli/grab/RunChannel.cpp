/*
 * Turns the records and addresses of a run into single lines of text and back. A record is a row
 * of fields with tabs between them; each field is escaped, so a raw tab is always a separator and
 * a line break never occurs inside a record. The order in Fields and the indexes in DecodeRecord
 * describe the same format, so a field added or moved in one has to change in the other, together
 * with FieldCount.
 */
#include "cli/grab/RunChannel.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/Error.h"

namespace quoralt {

// The backslash is doubled too; otherwise a backslash followed by the letter n in the text would
// come back as a line break.
std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out;
}

// Reads from left to right and takes each escape as a pair, so a doubled backslash before an n
// gives a backslash and an n. A single backslash at the very end is kept as it is.
std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // Covers the escaped backslash as well: any other character stands for itself.
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

namespace {

// A crawl's links, one a line; an address holds no line break.
std::string JoinedLinks(const std::vector<std::string>& links) {
    // The line breaks put between links here are escaped with the rest of the field, so the record
    // stays on one line.
    std::string joined;
    for (const std::string& link : links) {
        joined += (joined.empty() ? "" : "\n") + link;
    }
    return joined;
}

// Truth values travel as 0 or 1 and Seconds as rounded milliseconds, so 1.2346 is sent as 1235.
std::vector<std::string> Fields(const AddressReport& r) {
    return {std::to_string(r.Number),
            r.Address,
            std::to_string(r.Captured),
            r.Destination,
            r.File,
            r.PdfFile,
            std::to_string(r.FirstSheet),
            std::to_string(r.LastSheet),
            r.HandOverFile,
            r.FinalAddress,
            r.Title,
            std::to_string(r.Bytes),
            std::to_string(r.Attempts),
            std::to_string(r.Cut),
            std::to_string(r.Blank),
            std::to_string(r.Skipped),
            r.ErrorKind,
            std::to_string(r.Width),
            std::to_string(r.Height),
            std::to_string(static_cast<long long>(r.Seconds * 1000 + 0.5)),
            std::to_string(r.HttpStatus),
            r.Reason,
            EncodePhases(r.Timings),
            std::to_string(r.PageWidth),
            std::to_string(r.PageHeight),
            EncodeChanges(r.Changes),
            JoinedLinks(r.Links),
            std::to_string(r.View),
            r.Viewport};
}

constexpr std::size_t FieldCount = 29;

}  // namespace

std::string EncodeRecord(const AddressReport& report) {
    std::string line;
    for (const std::string& field : Fields(report)) {
        // The first field is a number and never empty, so from the second field on a tab is added
        // even when the fields are empty.
        line += (line.empty() ? "" : "\t") + Escape(field);
    }
    return line;
}

AddressReport DecodeRecord(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits before unescaping; the other way round, a tab inside a title would look like a
    // separator.
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        parts.push_back(Unescape(line.substr(start, tab - start)));
        start = tab + 1;
    }
    // The last field has no tab after it; when it is empty it still counts as a part.
    parts.push_back(Unescape(line.substr(start)));
    if (parts.size() != FieldCount) {
        throw Error("a worker sent a record the run cannot read");
    }
    // Text without leading digits reads as 0 rather than failing; only the number of fields is
    // checked.
    const auto number = [&](std::size_t i) { return std::strtoll(parts[i].c_str(), nullptr, 10); };
    AddressReport r;
    r.Number = static_cast<int>(number(0));
    r.Address = parts[1];
    r.Captured = number(2) != 0;
    r.Destination = parts[3];
    r.File = parts[4];
    r.PdfFile = parts[5];
    r.FirstSheet = static_cast<std::size_t>(number(6));
    r.LastSheet = static_cast<std::size_t>(number(7));
    r.HandOverFile = parts[8];
    r.FinalAddress = parts[9];
    r.Title = parts[10];
    // Read as unsigned, since the upper half of that range does not fit the signed helper.
    r.Bytes = static_cast<std::uintmax_t>(std::strtoull(parts[11].c_str(), nullptr, 10));
    r.Attempts = static_cast<int>(number(12));
    r.Cut = number(13) != 0;
    r.Blank = number(14) != 0;
    r.Skipped = number(15) != 0;
    r.ErrorKind = parts[16];
    r.Width = static_cast<int>(number(17));
    r.Height = static_cast<int>(number(18));
    r.Seconds = static_cast<double>(number(19)) / 1000;  // sent as milliseconds
    r.HttpStatus = static_cast<int>(number(20));
    r.Reason = parts[21];
    r.Timings = DecodePhases(parts[22]);
    r.PageWidth = static_cast<int>(number(23));
    r.PageHeight = static_cast<int>(number(24));
    r.Changes = DecodeChanges(parts[25]);
    // The field is already unescaped, so real line breaks part the links; an empty field gives no
    // links.
    for (std::size_t at = 0; at < parts[26].size();) {
        const std::size_t end = std::min(parts[26].find('\n', at), parts[26].size());
        r.Links.push_back(parts[26].substr(at, end - at));
        at = end + 1;
    }
    r.View = static_cast<int>(number(27));
    r.Viewport = parts[28];
    return r;
}

// The address comes last because it may contain spaces, while the two numbers before it cannot.
std::string AddressMessage(const FedAddress& address) {
    return std::string(AddressMessagePrefix) + std::to_string(address.Number) + " " +
           std::to_string(address.View) + " " + Escape(address.Address);
}

std::optional<FedAddress> ParseAddressMessage(const std::string& line) {
    const std::string prefix = AddressMessagePrefix;
    // On a line shorter than the prefix, find starts past the end and gives npos, so the check
    // below turns it down.
    const std::size_t first = line.find(' ', prefix.size());
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (line.rfind(prefix, 0) != 0 || second == std::string::npos) {
        return std::nullopt;
    }
    // With "3 0 a b" after the prefix, the number is 3, the view 0 and the address "a b"; atoi
    // stops at the space behind each number.
    return FedAddress{std::atoi(line.c_str() + prefix.size()), Unescape(line.substr(second + 1)),
                      std::atoi(line.c_str() + first + 1)};
}

}  // namespace quoralt
