#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/grab/GrabOptions.h"
#include "cli/grab/crawl/CrawlFrontier.h"

namespace quoralt {

// A crawl as the run's owner drives it: the frontier, and what the site's robots.txt
// and sitemap.xml add once the start page tells where the site is.
class CrawlRun {
public:
    explicit CrawlRun(const GrabOptions& options);

    FedAddress Start() const { return frontier_.Start(); }
    // Each record as it ends: the pages newly found (see CrawlFrontier::Take). The start
    // page's record first reads the site's robots.txt and sitemaps, within bounds. A
    // page's further viewport sizes lead nowhere: its first size's record did.
    std::vector<FedAddress> Follow(AddressReport& record);
    // Lines for the user, once each, since last asked.
    std::vector<std::string> TakeNotes();
    // The least time between two pages asked of the site (robots.txt's Crawl-delay).
    std::chrono::milliseconds Pace() const { return pace_; }

private:
    void LearnSite(const CrawlAddress& site);
    void ReadSitemaps(const CrawlAddress& site, std::vector<std::string> sitemaps, bool named);

    const GrabOptions& options_;
    CrawlFrontier frontier_;
    bool learned_ = false;
    std::chrono::milliseconds pace_{0};
    std::vector<std::string> notes_;
};

}  // namespace quoralt
