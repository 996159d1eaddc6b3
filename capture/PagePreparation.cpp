#include "capture/PagePreparation.h"

namespace quoralt {

PagePreparer::PagePreparer(WebBrowser& browser, const PagePreparation& what)
    : browser_(browser), what_(what) {
    if (what_.AnswerCookiePopups) {
        cookiePopups_ = std::make_unique<CookiePopupAnswers>(browser_);
    }
}

PagePreparer::~PagePreparer() = default;

PreparedPage PagePreparer::PrepareLoadedPage() {
    PreparedPage prepared;
    if (cookiePopups_) {
        prepared.CookiePopups = cookiePopups_->WaitForAnswers(CookiePopupBound);
    }
    return prepared;
}

}  // namespace quoralt
