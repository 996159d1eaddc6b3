#pragma once

#include <cstdint>
#include <string>

namespace quoralt {

// What the browser may tell a site about the user: a sign-in, an extra request
// header, a cookie. Plain values; the front ends read them from their own sources.

// A user name and password, answered to the main document's own host.
struct SignIn {
    std::string User;
    std::string Password;
};

// A header sent with every request of a page.
struct HttpHeader {
    std::string Name;
    std::string Value;
};

// One cookie, as a Netscape cookies.txt line holds it.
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

}  // namespace quoralt
