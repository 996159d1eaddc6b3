#include "capture/PagePreparation.h"

#include <webkit2/webkit2.h>

#include "capture/AdBlocking.h"

namespace quoralt {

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
    // Ours are the view's only content filters.
    if (what_.BlockAds) {
        webkit_user_content_manager_remove_all_filters(
            webkit_web_view_get_user_content_manager(browser_.View()));
    }
}

PreparedPage PagePreparer::PrepareLoadedPage(std::chrono::milliseconds actionLimit) {
    PreparedPage prepared;
    if (cookiePopups_) {
        prepared.CookiePopups = cookiePopups_->WaitForAnswers(CookiePopupBound);
    }
    if (HasPageActions(what_.Changes)) {
        RunPageActions(browser_, what_.Changes, actionLimit);
    }
    return prepared;
}

}  // namespace quoralt
