/*
 * Runs the link-listing script in the shown page and parses its text answer into a PageLinks. The
 * answer's first line is the content type; later lines start with a tag and a tab, L for an
 * address, A for a row and a name. Lines with another tag are skipped.
 */
#include "capture/PageLinks.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <sstream>

#include "capture/PageLinksScript.h"

namespace quoralt {
namespace {

// Even 20,000 links and ids take a few milliseconds to list.
constexpr std::chrono::milliseconds ScriptLimit{10000};

bool StartsWithNoCase(const std::string& text, const std::string& start) {
    if (text.size() < start.size()) {
        return false;
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        // Only text is lowered, so start must be in lower case; the cast keeps tolower defined for
        // negative chars.
        if (std::tolower(static_cast<unsigned char>(text[i])) != start[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool PageLinks::IsWebPage() const {
    // A prefix is enough, so "text/html; charset=utf-8" counts too.
    return StartsWithNoCase(ContentType, "text/html") ||
           StartsWithNoCase(ContentType, "application/xhtml+xml");
}

PageLinks CollectPageLinks(WebBrowser& browser) {
    const std::string call = std::string(PageLinksScript) + "(" + std::to_string(MostLinksPerPage) + ", " +
                             std::to_string(MostAnchorsPerPage) + ")";
    std::istringstream lines(browser.EvaluateInOurWorld(call, ScriptLimit));
    PageLinks links;
    std::getline(lines, links.ContentType);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("L\t")) {
            links.Addresses.push_back(line.substr(2));
        } else if (line.starts_with("A\t")) {
            // The search starts past the tag's own tab: in A, 120.5, intro the number ends at the
            // second tab.
            const std::size_t tab = line.find('\t', 2);
            double row = 0;
            if (tab == std::string::npos ||
                std::from_chars(line.data() + 2, line.data() + tab, row).ec != std::errc()) {
                continue;
            }
            links.Anchors.push_back(PageAnchor{line.substr(tab + 1), row});
        }
    }
    return links;
}

}  // namespace quoralt
