#pragma once

#include <string>
#include <vector>

#include "capture/SiteAccess.h"
#include "capture/WebBrowser.h"

namespace quoralt {

// Gives the browser the user agent (unless empty) and the cookies before it
// loads its first address. Throws Error when WebKit refuses a cookie or does
// not take them within a few seconds.
void PrepareBrowserIdentity(WebBrowser& browser, const std::string& userAgent,
                            const std::vector<CookieEntry>& cookies);

}  // namespace quoralt
