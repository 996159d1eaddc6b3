#include "capture/PageWaits.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "base/Error.h"
#include "capture/MainLoopWait.h"
#include "capture/PageChanges.h"
#include "capture/WebBrowser.h"

namespace quoralt {
namespace {

using Clock = std::chrono::steady_clock;

// The page answers before our own wait gives up, so that a time-out is told as one.
constexpr std::chrono::milliseconds AnswerGrace{1000};

// Shared head of the polling scripts: LIMIT ms from now, checked every 50 ms. A view
// that is never shown may run its timers late, so the time is measured, not counted.
constexpr char PollHead[] = R"JS(
const end = performance.now() + LIMIT;
const sleep = () => new Promise(r => setTimeout(r, 50));
)JS";

// Answers "found" or "timeout". Visible: a box of some size that is not hidden.
constexpr char MatchScript[] = R"JS(
const shown = e => {
  const box = e.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return false;
  return typeof e.checkVisibility === 'function'
      ? e.checkVisibility({visibilityProperty: true}) : getComputedStyle(e).visibility !== 'hidden';
};
for (;;) {
  const element = document.querySelector(SELECTOR);
  if (element && (!VISIBLE || shown(element))) return 'found';
  if (performance.now() >= end) return 'timeout';
  await sleep();
}
)JS";

// Answers "true", "timeout", or "threw " and the last error. An expression that throws
// (an object the page has not made yet) is not true, and is asked again.
constexpr char ExpressionScript[] = R"JS(
let failure = null;
for (;;) {
  try {
    if (await (async () => (
EXPRESSION
))()) return 'true';
    failure = null;
  } catch (e) {
    failure = e;
  }
  if (performance.now() >= end) return failure ? 'threw ' + String(failure) : 'timeout';
  await sleep();
}
)JS";

void Fill(std::string& script, const std::string& marker, const std::string& value) {
    script.replace(script.find(marker), marker.size(), value);
}

std::string Seconds(std::chrono::milliseconds span) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(span.count()) / 1000.0);
    return text;
}

// Where a polling script runs: an element is looked for in our own world, where the
// page cannot redefine how boxes are measured; the user's expression in the page's.
enum class World { Ours, Page };

// Runs one polling script for at most limit; its answer, or nullopt when the page's
// time ran out before it answered.
std::optional<std::string> Poll(WebBrowser& browser, std::string body, std::chrono::milliseconds limit,
                                World world) {
    const std::chrono::milliseconds left = browser.Bound().Cap(limit);
    std::string script = PollHead;
    Fill(script, "LIMIT", std::to_string(left.count()));
    // The user's text goes in last, as it may hold the markers' names.
    script += body;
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

std::string ElementScript(const std::string& selector, bool visible) {
    std::string script = MatchScript;
    Fill(script, "VISIBLE", visible ? "true" : "false");
    Fill(script, "SELECTOR", ScriptString(selector));
    return script;
}

void WaitForVisibleElement(WebBrowser& browser, const std::string& selector,
                           std::chrono::milliseconds limit) {
    std::optional<std::string> answer;
    try {
        answer = Poll(browser, ElementScript(selector, true), limit, World::Ours);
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
    std::string script = ExpressionScript;
    Fill(script, "EXPRESSION", expression);
    std::optional<std::string> answer;
    try {
        answer = Poll(browser, script, limit, World::Page);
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
    return Poll(browser, ElementScript(selector, false), limit, World::Ours) == "found";
}

}  // namespace quoralt
