#pragma once

#include <chrono>

#include "capture/CaptureCeiling.h"
#include "capture/WebBrowser.h"

namespace quoralt {

// How long the page may take to come to rest before it is captured as it is.
constexpr std::chrono::milliseconds DefaultPreloadBound{10000};

struct PreloadOutcome {
    bool Finished = false;  // the page came to rest within the bound
    int Steps = 0;          // screens scrolled through
    int PageHeight = 0;     // CSS pixels, once at rest
};

// Brings the page to rest before a capture: waits for its web fonts, makes
// lazy images load at once, scrolls down the page a screen at a time (so that
// content loaded on scrolling comes in, also when the page grows meanwhile; a
// page whose scripts do not watch the scroll is not scrolled at all),
// waits until no image is loading, nothing new was fetched and the page has
// not grown for a short while, and scrolls back to where the page was. Waits
// only when something new was requested. Never takes much longer than bound;
// a page that does not come to rest is left as it is then. A page that reaches
// ceiling (CSS pixels, the tallest the capture keeps) is not stepped through
// further, nor waited for to stop growing. Throws Error only when the browser
// has gone or is busy.
PreloadOutcome BringPageToRest(WebBrowser& browser, std::chrono::milliseconds bound = DefaultPreloadBound,
                               int ceiling = CaptureCeiling{}.MaxHeight);

// Whether BringPageToRest would scroll the page now: its scripts watch the scroll.
// False when the page does not answer.
bool PreloadStepsThroughPage(WebBrowser& browser);

}  // namespace quoralt
