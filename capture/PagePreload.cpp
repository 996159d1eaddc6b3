#include "capture/PagePreload.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "base/Error.h"
#include "base/IgnoredFailure.h"
#include "capture/PagePreloadHintsScript.h"
#include "capture/PagePreloadScript.h"

namespace quoralt {

namespace {

constexpr char UnwrapRequestsScript[] =
    "window.__quoraltUnwrapRequests && window.__quoraltUnwrapRequests(), 0";

// The script ends itself at its bound; this is for a page whose script is stuck.
constexpr std::chrono::milliseconds AnswerGrace{2000};

// The page's hint whether it watches the scroll; nullopt when it does not answer.
std::optional<bool> AskPageForHints(WebBrowser& browser, bool watchRequests) {
    const std::string script =
        std::string(PagePreloadHintsScript) + "(" + (watchRequests ? "true" : "false") + ")";
    try {
        // A quick question: a page that cannot answer it soon is left to the pass's own bound.
        return browser.EvaluateScript(script, AnswerGrace) == "true";
    } catch (const Error&) {
        LogIgnoredFailure("a page that does not answer gives no hints");
        return std::nullopt;
    }
}

void UnwrapRequests(WebBrowser& browser) {
    try {
        browser.EvaluateScript(UnwrapRequestsScript, AnswerGrace);
    } catch (const Error&) {
        LogIgnoredFailure("the page's own fetch stays wrapped: the wrapper only passes calls on");
    }
}

}  // namespace

bool PreloadStepsThroughPage(WebBrowser& browser) {
    const std::optional<bool> watched = AskPageForHints(browser, false);
    if (!watched) {
        return false;  // it does not answer: not stepped through either
    }
    try {
        return *watched || browser.EvaluateInOurWorld("String(!!document.querySelector('[onscroll]'))",
                                                      AnswerGrace) == "true";
    } catch (const Error&) {
        return false;
    }
}

PreloadOutcome BringPageToRest(WebBrowser& browser, std::chrono::milliseconds bound, int ceiling) {
    // A page that does not answer is treated as watching the scroll, as one without a watch is.
    const bool watched = AskPageForHints(browser, true).value_or(true);
    const std::string script = "return (" + std::string(PagePreloadScript) + ")(" +
                               std::to_string(bound.count()) + ", " + std::to_string(std::max(ceiling, 1)) +
                               ", " + (watched ? "true" : "false") + ");";
    PreloadOutcome outcome;
    std::string answer;
    try {
        answer = browser.CallAsyncInOurWorld(script, bound + AnswerGrace);
    } catch (const Error&) {
        if (browser.IsBusy()) {
            throw;
        }
        // A page that does not answer is captured as it is; stop the pass if it still runs.
        try {
            browser.EvaluateInOurWorld("window.__quoraltPreloadStop = true, 0", AnswerGrace);
        } catch (const Error&) {
            // Nothing more can be done for this page.
        }
        UnwrapRequests(browser);
        return outcome;
    }
    UnwrapRequests(browser);
    std::istringstream in(answer);
    int finished = 0;
    in >> finished >> outcome.Steps >> outcome.PageHeight;
    outcome.Finished = finished == 1;
    return outcome;
}

}  // namespace quoralt
