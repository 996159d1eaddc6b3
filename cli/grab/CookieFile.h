#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quoralt {

// One line of a Netscape cookies.txt file, as curl and wget read and write it.
struct CookieEntry {
    std::string Domain;  // a leading "." when the cookie also goes to subdomains
    std::string Path;
    bool Secure = false;
    bool HttpOnly = false;     // the line began with "#HttpOnly_"
    std::int64_t Expires = 0;  // seconds since 1970; 0 for a cookie of the session
    std::string Name;
    std::string Value;

    bool operator==(const CookieEntry&) const = default;
};

// Reads the text of a cookies.txt file: seven fields a line, separated by tabs
// (domain, subdomains TRUE/FALSE, path, secure TRUE/FALSE, expiry, name,
// value); "#" starts a comment except in "#HttpOnly_"; blank lines are
// skipped. Throws Error naming the first line it cannot read.
std::vector<CookieEntry> ParseCookieText(const std::string& text);

// Reads a cookies.txt file; throws Error when it cannot be read or parsed.
std::vector<CookieEntry> ReadCookieFile(const std::string& fileName);

}  // namespace quoralt
