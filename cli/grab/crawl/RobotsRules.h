#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quoralt {

// What a site's robots.txt asks of one crawler (RFC 9309): the Allow and Disallow rules
// of the groups naming it, or else of the "*" groups; the longest matching rule decides,
// Allow on a tie; "*" matches any run of characters and a final "$" the end.
class RobotsRules {
public:
    // Everything allowed: no robots.txt, or one that is no text.
    RobotsRules() = default;
    // agents: the names this crawler goes by, in lower case ("quoralt-grab").
    RobotsRules(std::string_view text, const std::vector<std::string>& agents);
    // Nothing allowed: a site whose robots.txt could not be read for a server error.
    static RobotsRules BarringAll();

    // pathAndQuery: "/folder/page?x=1" with percent escapes in upper case.
    bool Allows(const std::string& pathAndQuery) const;
    // Crawl-delay of the chosen groups, in seconds.
    std::optional<double> CrawlDelay() const { return crawlDelay_; }
    // Every Sitemap line's address, whichever group it stands in.
    const std::vector<std::string>& Sitemaps() const { return sitemaps_; }

private:
    struct Rule {
        bool Allow = false;
        std::string Pattern;
    };
    std::vector<Rule> rules_;
    std::optional<double> crawlDelay_;
    std::vector<std::string> sitemaps_;
};

// The names a crawl sending userAgent answers to in robots.txt: quoralt-grab, and the
// first product name of a user agent the user chose ("MyBot/2.0 (+https://...)" gives
// "mybot"); empty userAgent: WebKit's own, which names a browser, not a crawler.
std::vector<std::string> RobotsAgentNames(const std::string& userAgent);

}  // namespace quoralt
