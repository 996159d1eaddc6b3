/*
 * Turns the text of a cookies.txt file into CookieEntry values, one line at a time. ReadCookieFile
 * loads the whole file and passes it to ParseCookieText, which stops at the first bad line, so a
 * caller gets all the cookies or an Error. Line numbers in messages also count the blank and
 * comment lines.
 */
#include "cli/grab/CookieFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/Error.h"

namespace quoralt {
namespace {

constexpr const char* HttpOnlyPrefix = "#HttpOnly_";

// Empty fields are kept, so n tabs give n + 1 fields: "a\t\tb" is "a", "" and "b". An empty last
// value therefore still counts.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool Flag(const std::string& text, const char* field, int lineNumber) {
    if (text == "TRUE") return true;
    if (text == "FALSE") return false;
    throw Error("line " + std::to_string(lineNumber) + ": " + field + " is TRUE or FALSE, not \"" + text +
                "\"");
}

}  // namespace

std::vector<CookieEntry> ParseCookieText(const std::string& text) {
    std::vector<CookieEntry> cookies;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // getline leaves the carriage return of a CRLF line, which would otherwise end up in the
        // cookie's value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        CookieEntry cookie;
        // Tested before the comment rule, since this prefix starts with "#" too. Once it is
        // erased, the rest is an ordinary line.
        if (line.rfind(HttpOnlyPrefix, 0) == 0) {
            cookie.HttpOnly = true;
            line.erase(0, std::strlen(HttpOnlyPrefix));
        } else if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        const std::vector<std::string> fields = SplitTabs(line);
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (fields.size() != 7) {
            throw Error(where + "7 fields separated by tabs expected, found " +
                        std::to_string(fields.size()));
        }
        cookie.Domain = fields[0];
        if (cookie.Domain.empty()) throw Error(where + "the domain is empty");
        const bool subdomains = Flag(fields[1], "the subdomain flag", lineNumber);
        // The domain's leading dot is what marks a cookie for subdomains.
        if (subdomains && cookie.Domain[0] != '.') cookie.Domain.insert(0, ".");
        // The flag decides over the dot: ".example.com" with FALSE becomes "example.com", as
        // "example.com" with TRUE becomes ".example.com".
        if (!subdomains && cookie.Domain[0] == '.') cookie.Domain.erase(0, 1);
        cookie.Path = fields[2].empty() ? "/" : fields[2];
        cookie.Secure = Flag(fields[3], "the secure flag", lineNumber);
        const std::string& expires = fields[4];
        const auto [end, error] =
            std::from_chars(expires.data(), expires.data() + expires.size(), cookie.Expires);
        // from_chars skips no spaces and stops at the first character that is no digit, so the end
        // is compared too: "12x" is refused, as is a number too large for Expires. Zero is
        // accepted.
        if (expires.empty() || error != std::errc() || end != expires.data() + expires.size() ||
            cookie.Expires < 0) {
            throw Error(where + "the expiry is a whole number of seconds, not \"" + expires + "\"");
        }
        cookie.Name = fields[5];
        cookie.Value = fields[6];
        if (cookie.Name.empty()) throw Error(where + "the cookie has no name");
        cookies.push_back(std::move(cookie));
    }
    return cookies;
}

std::vector<CookieEntry> ReadCookieFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        throw Error("cannot read the cookies " + fileName + ": " + std::strerror(errno),
                    ErrorKind::FileAccess, fileName);
    }
    std::ostringstream text;
    // An empty file sets only the fail state of text, which does not throw; the result is no
    // cookies.
    text << in.rdbuf();
    try {
        return ParseCookieText(text.str());
    } catch (const Error& error) {
        // Puts the file name in front of the parser's message, which knows only the line, and
        // keeps its kind.
        throw Error("cannot read the cookies " + fileName + ": " + error.what(), error.Kind(), fileName);
    }
}

}  // namespace quoralt
