/*
 * Runs one script when built and its counterpart when destroyed, both in our own world, where the
 * second finds the object the first left. If the first fails, the destructor does nothing.
 */
#include "capture/ScrollIndicators.h"

#include "base/Error.h"
#include "base/IgnoredFailure.h"
#include "capture/ScrollIndicatorsOffScript.h"

namespace quoralt {

namespace {

constexpr char RestoreScript[] = "window.__quoraltIndicators && window.__quoraltIndicators.restore(), 0";

}  // namespace

ScrollIndicatorsOff::ScrollIndicatorsOff(WebBrowser& browser) : browser_(browser) {
    try {
        browser_.EvaluateInOurWorld(ScrollIndicatorsOffScript);
        // Reached only when the script call did not throw.
        off_ = true;
    } catch (const Error&) {
        LogIgnoredFailure("the page keeps its scroll indicators and is captured all the same");
    }
}

ScrollIndicatorsOff::~ScrollIndicatorsOff() {
    if (!off_) {
        return;
    }
    try {
        browser_.EvaluateInOurWorld(RestoreScript);
    } catch (const Error&) {
        LogIgnoredFailure("the page went away or does not answer; nothing is left to put back");
    }
}

}  // namespace quoralt
