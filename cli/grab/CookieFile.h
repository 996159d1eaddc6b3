#pragma once

#include <string>
#include <vector>

#include "capture/SiteAccess.h"

namespace quoralt {

// Reads the text of a cookies.txt file: seven fields a line, separated by tabs
// (domain, subdomains TRUE/FALSE, path, secure TRUE/FALSE, expiry, name,
// value); "#" starts a comment except in "#HttpOnly_"; blank lines are
// skipped. Throws Error naming the first line it cannot read.
std::vector<CookieEntry> ParseCookieText(const std::string& text);

// Reads a cookies.txt file; throws Error when it cannot be read or parsed.
std::vector<CookieEntry> ReadCookieFile(const std::string& fileName);

}  // namespace quoralt
