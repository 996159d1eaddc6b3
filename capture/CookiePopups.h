#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "capture/WebBrowser.h"

namespace quoralt {

// What became of the cookie pop-ups of the page shown.
struct CookiePopupOutcome {
    // The consent managers whose pop-up was answered with "reject all".
    std::vector<std::string> Answered;
    // Managers found whose answer failed.
    std::vector<std::string> Failed;
    // The wait ended by its bound while a frame was still answering.
    bool Unfinished = false;
};

// Answers cookie pop-ups in every frame of the browser's pages with "reject all",
// never "accept". DuckDuckGo's autoconsent does the work in our own script world;
// its rules come from the data folder. The page's scripts cannot see or steer it.
class CookiePopupAnswers {
public:
    // Installs the scripts for the browser's next loads. Throws Error when the rule
    // files are missing.
    explicit CookiePopupAnswers(WebBrowser& browser);
    ~CookiePopupAnswers();
    CookiePopupAnswers(const CookiePopupAnswers&) = delete;
    CookiePopupAnswers& operator=(const CookiePopupAnswers&) = delete;

    // Returns once no frame has a pop-up left to answer: at once where the rules found
    // no manager and no known pop-up is in the document (the rules go on looking, and
    // keep the known pop-ups hidden meanwhile); otherwise once it is answered and has
    // closed, or when bound has passed (further capped by the browser's own bound).
    // Called after the load, and again before the capture for what came since.
    CookiePopupOutcome WaitForAnswers(std::chrono::milliseconds bound);

private:
    struct State;
    bool KnownPopupInDocument();
    void WaitForClosingAnimations(std::chrono::milliseconds bound);
    WebBrowser& browser_;
    std::shared_ptr<State> state_;
};

}  // namespace quoralt
