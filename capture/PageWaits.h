#pragma once

#include <chrono>
#include <string>

#include "capture/PagePreparationOptions.h"

namespace quoralt {

class WebBrowser;

// Whether there is anything for WaitForPage to wait for.
bool HasPageWaits(const PageWaits& waits);

// Waits until the page shows what waits names: an element that matches and is
// visible, then a truthy expression, then the fixed delay, all within limit (and the
// browser's wait bound). Throws Error naming what was waited for when the time runs
// out, and the expression's own error when it does not parse.
void WaitForPage(WebBrowser& browser, const PageWaits& waits, std::chrono::milliseconds limit);

// Waits until the CSS selector matches an element of the page, visible or not,
// within limit (and the browser's bound); returns whether one does. Checks at least
// once, however short the limit.
bool WaitForMatch(WebBrowser& browser, const std::string& selector, std::chrono::milliseconds limit);

}  // namespace quoralt
