#include "capture/PagePreparation.h"

namespace quoralt {

PagePreparer::PagePreparer(WebBrowser& browser, const PagePreparation& what)
    : browser_(browser), what_(what) {
    if (what_.AnswerCookiePopups) {
        cookiePopups_ = std::make_unique<CookiePopupAnswers>(browser_);
    }
    InstallPageStyles(browser_, what_.Changes);
}

PagePreparer::~PagePreparer() = default;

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
