#include "capture/PageTextCollection.h"

#include <string>

#include "capture/InnerScrollCapture.h"
#include "capture/PageTextCollectionScript.h"
#include "image/PageTextJson.h"

namespace quoralt {
namespace {

// The script stops taking words after this long. An idle machine takes the 42,700 words
// of bench/'s 70,000 px text page in about a quarter of a second; the budget is for pages
// of words the engine must be asked for one by one, on machines far busier than that.
constexpr int WordBudgetMilliseconds = 10000;
// Beyond the word budget: links, headings and the JSON text.
constexpr std::chrono::milliseconds ScriptLimit{30000};

}  // namespace

PageText CollectPageText(WebBrowser& browser, TextSource source) {
    const std::string call =
        "(" + std::string(PageTextCollectionScript) + ")(" + std::to_string(MaxPageWords) + ", " +
        std::to_string(WordBudgetMilliseconds) + ", " +
        (source == TextSource::InnerScroller ? InnerScrollerFinderScript() : "null") + ")";
    return ParsePageTextJson(browser.EvaluateInOurWorld(call, ScriptLimit));
}

}  // namespace quoralt
