/*
 * Decides which pages a crawl visits and under which numbers, without fetching anything itself.
 * Links pass through Offer, which refuses or numbers them; finished records pass through Take,
 * which drops duplicates and strays, parks each record's links, and follows them strictly by page
 * number. Both share the seen_ keys, so an address is judged once. Scope and robots rules must be
 * set before links are offered: without a scope Offer refuses everything, and a refused key is not
 * tried again once it is in seen_.
 */
#include "cli/grab/crawl/CrawlFrontier.h"

#include <filesystem>
#include <utility>

#include "cli/grab/RunReport.h"

namespace quoralt {

CrawlFrontier::CrawlFrontier(std::string start, CrawlBounds bounds)
    : start_(std::move(start)), bounds_(bounds) {
    found_.push_back(Found{start_, 0, ""});
    // The start's key counts as seen from the outset, so a link back to it is not numbered a
    // second time.
    if (const std::optional<std::string> key = SamePageKey(start_)) {
        seen_.insert(*key);
    }
}

std::string CrawlFrontier::ScopeAddress(const AddressReport& startRecord) {
    return startRecord.Captured && !startRecord.FinalAddress.empty() ? startRecord.FinalAddress
                                                                     : startRecord.Address;
}

void CrawlFrontier::SetScope(const std::string& address) {
    scope_.emplace(address, bounds_.WholeHost);
    // After a redirect the landing address differs from the one asked for, so its key is marked
    // too; otherwise a link to it would become a new page.
    if (const std::optional<std::string> key = SamePageKey(address)) {
        seen_.insert(*key);
    }
}

void CrawlFrontier::AddSitemapPages(const std::vector<std::string>& addresses, const std::string& sitemap) {
    for (const std::string& address : addresses) {
        sitemapPages_.emplace_back(address, sitemap);
    }
}

void CrawlFrontier::Note(const std::string& line) {
    // noted_ outlives TakeNotes, which empties only notes_, so a line handed out once is not
    // queued again.
    if (noted_.insert(line).second) {
        notes_.push_back(line);
    }
}

std::vector<std::string> CrawlFrontier::TakeNotes() { return std::exchange(notes_, {}); }

std::optional<int> CrawlFrontier::CapturedPage(const std::string& address) const {
    const std::optional<std::string> key = SamePageKey(address);
    if (!key) {
        return std::nullopt;
    }
    const auto page = captured_.find(*key);
    return page == captured_.end() ? std::nullopt : std::optional<int>(page->second);
}

void CrawlFrontier::Offer(const std::string& address, int depth, const std::string& foundOn,
                          std::vector<FedAddress>& out) {
    const std::optional<CrawlAddress> parts = ParseCrawlAddress(address);
    const std::optional<std::string> key = SamePageKey(address);
    if (!parts || !key || !scope_ || !scope_->Holds(address) || NamesADownload(*parts) ||
        seen_.count(*key) > 0) {
        return;
    }
    // The key is stored before the robots and bounds checks, so a page linked from fifty places
    // raises a refusal counter once and is not weighed again.
    seen_.insert(*key);
    if (!robots_.Allows(PathAndQuery(*parts))) {
        ++barred_;
        return;
    }
    // With a limit of 1 the start's own links (depth 1) pass and the links of those pages (depth
    // 2) are refused.
    if (bounds_.MaxDepth >= 0 && depth > bounds_.MaxDepth) {
        ++tooDeep_;
        Note("the crawl reached --max-depth " + std::to_string(bounds_.MaxDepth) +
             ": links of pages that deep are not followed");
        return;
    }
    // found_ includes the start page, so a limit of 500 leaves room for 499 more.
    if (found_.size() >= static_cast<std::size_t>(bounds_.MaxPages)) {
        ++leftOut_;
        Note("the crawl reached --max-pages " + std::to_string(bounds_.MaxPages) +
             ": further pages found are left out");
        return;
    }
    found_.push_back(Found{address, depth, foundOn});
    // The size after the push is the new page's number, which keeps the rule that page n sits at
    // index n - 1.
    out.push_back(FedAddress{static_cast<int>(found_.size()), address});
}

void CrawlFrontier::Describe(AddressReport& record) const {
    if (record.Number < 1 || static_cast<std::size_t>(record.Number) > found_.size()) {
        return;
    }
    const Found& found = found_[static_cast<std::size_t>(record.Number) - 1];
    record.Depth = found.Depth;
    record.FoundOn = found.FoundOn;
}

std::vector<FedAddress> CrawlFrontier::Take(AddressReport& record) {
    std::vector<FedAddress> out;
    if (record.Number < 1 || static_cast<std::size_t>(record.Number) > found_.size()) {
        return out;
    }
    const Found& found = found_[static_cast<std::size_t>(record.Number) - 1];
    record.Depth = found.Depth;
    record.FoundOn = found.FoundOn;
    // Applies only when the caller has not set the scope already; CrawlRun does so earlier,
    // because it needs the scope to find the site's files.
    if (record.Number == 1 && !scope_) {
        SetScope(ScopeAddress(record));
    }
    const std::string page = record.FinalAddress.empty() ? record.Address : record.FinalAddress;
    if (record.Captured) {
        const std::optional<std::string> key = SamePageKey(page);
        // Pages are compared by where they ended up. If page 4 was captured and page 7 redirects
        // to the same address, 7 becomes a skipped record naming 4.
        const auto before = key ? captured_.find(*key) : captured_.end();
        std::string why;
        if (before != captured_.end() && before->second != record.Number) {
            why = "the same page as " + std::to_string(before->second) + " (" + page + ")";
        } else if (record.Number != 1 && scope_ && !scope_->Holds(page)) {
            why = "it led out of the crawl to " + page;
        }
        if (!why.empty()) {
            // Taken once: this copy leaves the run.
            std::error_code ignored;
            for (const std::string& file :
                 {record.HandOverFile, record.HandOverFile + ".text.json", record.File}) {
                if (!file.empty()) {
                    // The error_code overload reports a missing file without throwing, so cleaning
                    // up cannot end the crawl.
                    std::filesystem::remove(file, ignored);
                }
            }
            record.HandOverFile.clear();
            record.File.clear();
            record.Destination.clear();
            record.Bytes = 0;
            record.Captured = false;
            record.Skipped = true;
            record.ErrorKind = ErrorKinds::Skipped;
            record.Reason = "Left out: " + why;
            record.Links.clear();
        } else if (key) {
            // The page is filed under both its final and its requested address, so CapturedPage
            // finds it by either. emplace leaves an entry that already exists untouched.
            captured_.emplace(*key, record.Number);
            seen_.insert(*key);
            if (const std::optional<std::string> asked = SamePageKey(record.Address)) {
                captured_.emplace(*asked, record.Number);
            }
        }
    }
    // Failed and skipped records are entered as well, if with no links: a missing number would
    // stop the loop below for good.
    arrived_[record.Number] = std::move(record.Links);
    arrivedFrom_[record.Number] = page;
    record.Links.clear();
    // Links are followed in the pages' order, so the numbers are breadth-first.
    while (true) {
        // If records arrive as 1, 3, 2, the links of 3 wait here until 2 is in, then both are
        // followed in one call, 2 first.
        const auto next = arrived_.find(nextToExpand_);
        if (next == arrived_.end()) {
            break;
        }
        const int depth = found_[static_cast<std::size_t>(nextToExpand_) - 1].Depth + 1;
        for (const std::string& link : next->second) {
            Offer(link, depth, arrivedFrom_[nextToExpand_], out);
        }
        arrived_.erase(next);
        arrivedFrom_.erase(nextToExpand_);
        ++nextToExpand_;
    }
    // Every page found has been followed: the pages only the sitemap knows come last.
    if (nextToExpand_ > static_cast<int>(found_.size()) && !sitemapTaken_ && out.empty()) {
        sitemapTaken_ = true;
        for (const auto& [address, sitemap] : sitemapPages_) {
            // Sitemap pages count as depth 1 with the sitemap as the place they were found, and
            // they go through the same checks as links.
            Offer(address, 1, sitemap, out);
        }
        sitemapPages_.clear();
    }
    if (barred_ > 0) {
        Note(
            "robots.txt bars some pages of the site from quoralt-grab; they are left out (--ignore-robots "
            "takes them)");
    }
    return out;
}

}  // namespace quoralt
