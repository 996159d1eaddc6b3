#pragma once

#include <chrono>
#include <memory>

#include "capture/CookiePopups.h"
#include "capture/PagePreparationOptions.h"
#include "capture/WebBrowser.h"

namespace quoralt {

// What the preparation of one page did.
struct PreparedPage {
    CookiePopupOutcome CookiePopups;
    // When the wait for the cookie pop-ups ended and the user's steps began.
    std::chrono::steady_clock::time_point CookiePopupsEnded;
};

// The longest a page's cookie pop-ups are waited for, inside the page's own bound.
inline constexpr std::chrono::milliseconds CookiePopupBound{8000};

// Prepares the pages of one browser for capture.
class PagePreparer {
public:
    // Installs what acts from each document's start; it applies from the browser's
    // next load. The selectors of what.Changes must parse (FirstBadSelector). Throws
    // Error when a part cannot be installed (its files are missing).
    PagePreparer(WebBrowser& browser, const PagePreparation& what);
    ~PagePreparer();
    PagePreparer(const PagePreparer&) = delete;
    PagePreparer& operator=(const PagePreparer&) = delete;

    // Runs the steps after a load on the page the browser shows, each within the
    // browser's bound: cookie pop-ups answered (within actionLimit too), then the
    // user's clicks, script and waits, together within actionLimit. The preload and the capture follow.
    // Throws Error when a click or the script fails (RunPageActions) or a wait runs out of time
    // (WaitForPage); the rest never fails the page.
    PreparedPage PrepareLoadedPage(std::chrono::milliseconds actionLimit = std::chrono::seconds(10));

    // Just before the capture: answers a cookie pop-up that came after the preparation
    // (during the preload, say), within bound; at once where none did. Nothing is
    // answered when the pop-ups are kept.
    CookiePopupOutcome AnswerLateCookiePopups(std::chrono::milliseconds bound = CookiePopupBound);

private:
    WebBrowser& browser_;
    PagePreparation what_;
    std::unique_ptr<CookiePopupAnswers> cookiePopups_;
};

}  // namespace quoralt
