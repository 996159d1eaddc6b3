#include "capture/PageWaits.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/Error.h"
#include "capture/MainLoopWait.h"
#include "capture/PageChanges.h"
#include "capture/WaitForElementScript.h"
#include "capture/WaitForExpressionScript.h"
#include "capture/WebBrowser.h"

namespace quoralt {
namespace {

using Clock = std::chrono::steady_clock;

// The page answers before our own wait gives up, so that a time-out is told as one.
constexpr std::chrono::milliseconds AnswerGrace{1000};

std::string Seconds(std::chrono::milliseconds span) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(span.count()) / 1000.0);
    return text;
}

// Where a polling script runs: an element is looked for in our own world, where the
// page cannot redefine how boxes are measured; the user's expression in the page's.
enum class World { Ours, Page };

// Runs one polling script, an async function of (limit, arguments...), for at most limit;
// its answer, or nullopt when the page's time ran out before it answered.
std::optional<std::string> Poll(WebBrowser& browser, const char* function, const std::string& arguments,
                                std::chrono::milliseconds limit, World world) {
    const std::chrono::milliseconds left = browser.Bound().Cap(limit);
    const std::string script =
        "return (" + std::string(function) + ")(" + std::to_string(left.count()) + ", " + arguments + ");";
    const auto start = Clock::now();
    try {
        return world == World::Ours ? browser.CallAsyncInOurWorld(script, left + AnswerGrace)
                                    : browser.CallAsyncScript(script, left + AnswerGrace);
    } catch (const Error&) {
        if (browser.DeadlinePassed() || Clock::now() - start >= left) {
            return std::nullopt;
        }
        throw;
    }
}

std::chrono::milliseconds LeftOf(Clock::time_point end) {
    return std::max(std::chrono::milliseconds::zero(),
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
}

std::optional<std::string> PollForElement(WebBrowser& browser, const std::string& selector, bool visible,
                                          std::chrono::milliseconds limit) {
    return Poll(browser, WaitForElementScript, ScriptString(selector) + ", " + (visible ? "true" : "false"),
                limit, World::Ours);
}

void WaitForVisibleElement(WebBrowser& browser, const std::string& selector,
                           std::chrono::milliseconds limit) {
    std::optional<std::string> answer;
    try {
        answer = PollForElement(browser, selector, true, limit);
    } catch (const Error& error) {
        // Such as a page that went away while it was asked.
        throw Error("Waiting for an element matching \"" + selector + "\" failed: " + error.what(),
                    error.Kind());
    }
    if (answer != "found") {
        throw Error("No element matching \"" + selector + "\" was visible within the page's time",
                    ErrorKind::Browser);
    }
}

void WaitForExpression(WebBrowser& browser, const std::string& expression, std::chrono::milliseconds limit) {
    // The expression on lines of its own, so that a comment at its end ends there.
    const std::string test = "async () => (\n" + expression + "\n)";
    std::optional<std::string> answer;
    try {
        answer = Poll(browser, WaitForExpressionScript, test, limit, World::Page);
    } catch (const Error& error) {
        // Only a script that does not parse fails before its time.
        throw Error("The expression \"" + expression + "\" could not be run: " + error.what(), error.Kind());
    }
    if (answer == "true") {
        return;
    }
    std::string reason = "The expression \"" + expression + "\" was not true within the page's time";
    if (answer && answer->rfind("threw ", 0) == 0) {
        reason += " (it last threw " + answer->substr(6) + ")";
    }
    throw Error(reason, ErrorKind::Browser);
}

void WaitFixedTime(WebBrowser& browser, std::chrono::milliseconds delay, std::chrono::milliseconds limit) {
    // A delay that cannot end in time fails at once rather than after waiting in vain.
    if (browser.Bound().Cap(limit) < delay) {
        throw Error("The delay of " + Seconds(delay) + " did not fit in the page's time", ErrorKind::Browser);
    }
    RunMainLoopUntil([] { return false; }, delay);
}

}  // namespace

bool HasPageWaits(const PageWaits& waits) {
    return !waits.ForElement.empty() || !waits.ForScript.empty() ||
           waits.Delay > std::chrono::milliseconds::zero();
}

void WaitForPage(WebBrowser& browser, const PageWaits& waits, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    if (!waits.ForElement.empty()) {
        WaitForVisibleElement(browser, waits.ForElement, LeftOf(end));
    }
    if (!waits.ForScript.empty()) {
        WaitForExpression(browser, waits.ForScript, LeftOf(end));
    }
    if (waits.Delay > std::chrono::milliseconds::zero()) {
        WaitFixedTime(browser, waits.Delay, LeftOf(end));
    }
}

bool WaitForMatch(WebBrowser& browser, const std::string& selector, std::chrono::milliseconds limit) {
    return PollForElement(browser, selector, false, limit) == "found";
}

}  // namespace quoralt
