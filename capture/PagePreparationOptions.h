#pragma once

#include "capture/PageChanges.h"

namespace quoralt {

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
};

}  // namespace quoralt
