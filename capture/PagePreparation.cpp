/*
 * Installs the chosen page changes in a browser once, then runs the timed steps on each loaded
 * page. The kept options decide at every stage which parts run. Pop-ups are answered before the
 * user's steps, and can be answered again just before the capture.
 */
#include "capture/PagePreparation.h"

#include <algorithm>

#include "capture/AdBlocking.h"
#include "capture/PageWaits.h"

namespace quoralt {
namespace {

std::chrono::milliseconds LeftOf(std::chrono::steady_clock::time_point end) {
    // Once end has passed, a step gets zero rather than a negative limit.
    return std::max(std::chrono::milliseconds::zero(), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           end - std::chrono::steady_clock::now()));
}

}  // namespace

PagePreparer::PagePreparer(WebBrowser& browser, const PagePreparation& what)
    : browser_(browser), what_(what) {
    if (what_.BlockAds) {
        AddAdBlocking(browser_);
    }
    if (what_.AnswerCookiePopups) {
        cookiePopups_ = std::make_unique<CookiePopupAnswers>(browser_);
    }
    InstallPageStyles(browser_, what_.Changes);
}

PagePreparer::~PagePreparer() {
    // The browser is held by reference, so it must outlive this object.
    if (what_.BlockAds) {
        RemoveAdBlocking(browser_);
    }
}

PreparedPage PagePreparer::PrepareLoadedPage(std::chrono::milliseconds actionLimit) {
    PreparedPage prepared;
    // A page taken as it stood at its limit has little time left, not the pop-ups' own.
    if (cookiePopups_) {
        prepared.CookiePopups = cookiePopups_->WaitForAnswers(std::min(CookiePopupBound, actionLimit));
    }
    // The shared limit starts only now: with 10 s, the pop-ups may take 8 s and the steps 10 s
    // more.
    prepared.CookiePopupsEnded = std::chrono::steady_clock::now();
    // The clicks, the script and the waits share one limit.
    const auto end = std::chrono::steady_clock::now() + actionLimit;
    if (HasPageActions(what_.Changes)) {
        RunPageActions(browser_, what_.Changes, LeftOf(end));
    }
    // Actions that took 4 of 10 s leave the waits 6 s.
    if (HasPageWaits(what_.Waits)) {
        WaitForPage(browser_, what_.Waits, LeftOf(end));
    }
    return prepared;
}

CookiePopupOutcome PagePreparer::AnswerLateCookiePopups(std::chrono::milliseconds bound) {
    return cookiePopups_ ? cookiePopups_->WaitForAnswers(std::min(CookiePopupBound, bound))
                         : CookiePopupOutcome{};
}

}  // namespace quoralt
