#pragma once

#include <chrono>
#include <string>

#include "capture/PageChanges.h"

namespace quoralt {

// What a loaded page is waited for before its preload, in this order; each only when set.
struct PageWaits {
    // Until an element matches this CSS selector and is visible.
    std::string ForElement;
    // Until this JavaScript expression is truthy; a promise it gives is awaited.
    std::string ForScript;
    // A fixed time.
    std::chrono::milliseconds Delay{0};
};

// What is done to every page before it is captured. Parts that act from the
// document's start are installed once into the browser; the rest runs after each
// load, in this order: cookie pop-ups answered, clicks, the user's script, the
// waits, the preload.
struct PagePreparation {
    // Cookie pop-ups are answered with "reject all" where a rule knows the manager.
    bool AnswerCookiePopups = true;
    // Requests and elements that EasyList names as ads are blocked.
    bool BlockAds = true;
    // The user's own changes: styles from the start, clicks and a script after load.
    PageChanges Changes;
    // After the script: what the page is waited for.
    PageWaits Waits;
};

}  // namespace quoralt
