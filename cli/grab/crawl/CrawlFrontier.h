#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/grab/AddressReport.h"
#include "cli/grab/RunChannel.h"
#include "cli/grab/crawl/CrawlAddress.h"
#include "cli/grab/crawl/RobotsRules.h"

namespace quoralt {

struct CrawlBounds {
    bool WholeHost = false;
    int MaxPages = 500;
    int MaxDepth = -1;  // -1: unbounded
};

// The pages of a crawl as they are found: numbered breadth-first from the start page,
// each page's links in their order, whatever order the captures end in; each page
// once (by SamePageKey; a redirect counts as its target); within the scope, the site's
// robots.txt and the bounds. Plain bookkeeping: the caller fetches and captures.
class CrawlFrontier {
public:
    CrawlFrontier(std::string start, CrawlBounds bounds);

    // The start page, number 1.
    FedAddress Start() const { return FedAddress{1, start_}; }
    // Set by the start page's record (its address after redirects) until then unset.
    const std::optional<CrawlScope>& Scope() const { return scope_; }
    // The scope the start page's record gives: where it ended up after redirects when
    // it was captured.
    static std::string ScopeAddress(const AddressReport& startRecord);
    void SetScope(const std::string& address);
    void SetRobots(RobotsRules robots) { robots_ = std::move(robots); }
    // Addresses a sitemap names: taken, within the scope, once the links are followed.
    void AddSitemapPages(const std::vector<std::string>& addresses, const std::string& sitemap);

    // Takes a page's record as it ends (records may come in any order): fills in its
    // depth and where it was found, makes it a skipped one when it turned out to be a
    // page taken already or led out of the scope, and returns the pages newly found,
    // numbered after all before.
    std::vector<FedAddress> Take(AddressReport& record);
    // Fills in a record's depth and where its page was found, and nothing else.
    void Describe(AddressReport& record) const;

    // What a reader of the run should hear about the bounds and the rules, once each,
    // since last asked.
    std::vector<std::string> TakeNotes();

    // The number of the page an address names, once its record came in captured.
    std::optional<int> CapturedPage(const std::string& address) const;

private:
    struct Found {
        std::string Address;
        int Depth = 0;
        std::string FoundOn;
    };

    void Expand(int number, const std::vector<std::string>& links, const std::string& foundOn);
    void Offer(const std::string& address, int depth, const std::string& foundOn,
               std::vector<FedAddress>& out);
    void Note(const std::string& line);

    std::string start_;
    CrawlBounds bounds_;
    std::optional<CrawlScope> scope_;
    RobotsRules robots_;
    std::vector<Found> found_;                         // by number - 1
    std::set<std::string> seen_;                       // keys of every address numbered or refused
    std::map<std::string, int> captured_;              // key -> number of a captured page
    std::map<int, std::vector<std::string>> arrived_;  // records in, links not yet followed
    std::map<int, std::string> arrivedFrom_;
    int nextToExpand_ = 1;
    std::vector<std::pair<std::string, std::string>> sitemapPages_;  // address, sitemap
    bool sitemapTaken_ = false;
    std::vector<FedAddress> fresh_;
    std::set<std::string> noted_;
    std::vector<std::string> notes_;
    std::size_t leftOut_ = 0;  // past --max-pages
    std::size_t tooDeep_ = 0;
    std::size_t barred_ = 0;
};

}  // namespace quoralt
