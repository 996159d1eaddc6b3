/*
 * Drives a crawl from finished page records. The start page's record fixes the scope, then
 * robots.txt and the sitemaps are read and handed to the frontier, and only then does the frontier
 * follow that record's links, so the rules are in place before the first link is judged. Later
 * records go straight to the frontier. Trouble with the site's files becomes a note for the user,
 * and the crawl goes on with what it has.
 */
#include "cli/grab/crawl/CrawlRun.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <set>
#include <utility>

#include "base/Error.h"
#include "base/Version.h"
#include "cli/grab/crawl/SiteFiles.h"
#include "output/SitemapList.h"

namespace quoralt {
namespace {

// Bounds on what a site's own files may make the run read: robots.txt as large as
// the largest that crawlers read, sitemaps as large as the protocol allows, and not
// more of them than a real site has.
constexpr std::size_t MostRobotsBytes = 512 * 1024;
constexpr std::size_t MostSitemapBytes = 50 * 1024 * 1024;
constexpr std::size_t MostSitemapFiles = 20;

// A missing content type is given the benefit of the doubt, but the body must still be valid UTF-8
// without NUL bytes. This keeps an image or archive served as robots.txt from being parsed as
// rules.
bool IsText(const SiteFileAnswer& answer) {
    const bool textType = answer.ContentType.empty() || answer.ContentType.starts_with("text/");
    return textType && answer.Body.find('\0') == std::string::npos &&
           g_utf8_validate(answer.Body.data(), static_cast<gssize>(answer.Body.size()), nullptr);
}

// %g drops trailing zeros, so 2.0 reads "2" and 0.5 reads "0.5".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// The user's own headers and certificate choice apply to these fetches too; only the size limit
// differs between robots.txt and sitemaps.
SiteFileRequest Request(const GrabOptions& options, std::size_t most) {
    SiteFileRequest request;
    request.UserAgent =
        options.UserAgent.empty() ? std::string("quoralt-grab/") + VersionNumber : options.UserAgent;
    request.Headers = options.Secrets.Headers;
    request.AcceptAnyCertificate = options.Insecure;
    request.MostBytes = most;
    return request;
}

}  // namespace

// options_ is kept as a reference, so the caller's GrabOptions must outlive this object.
CrawlRun::CrawlRun(const GrabOptions& options)
    : options_(options),
      frontier_(options.CrawlStart, CrawlBounds{options.CrawlWholeHost, options.MaxPages, options.MaxDepth}) {
}

void CrawlRun::LearnSite(const CrawlAddress& site) {
    if (site.Scheme != "http" && site.Scheme != "https") {
        return;  // files of this machine have no robots.txt
    }
    const std::string host = site.Host + (site.Port >= 0 ? ":" + std::to_string(site.Port) : "");
    std::vector<std::string> sitemaps;
    bool named = false;
    if (!options_.IgnoreRobots) {
        const std::string address = SiteFile(site, "robots.txt");
        const SiteFileAnswer answer = FetchSiteFile(address, Request(options_, MostRobotsBytes));
        // Default rules allow everything and stay in force for an answer such as 404: a site
        // without robots.txt is open.
        RobotsRules rules;
        if (answer.HttpStatus == 0 || answer.HttpStatus >= 500) {
            // As robots.txt's rules ask: a site that cannot say what it allows allows nothing.
            rules = RobotsRules::BarringAll();
            notes_.push_back(
                "robots.txt of " + host + " could not be read (" +
                (answer.HttpStatus == 0 ? answer.Failure : "HTTP " + std::to_string(answer.HttpStatus)) +
                "), so no link is followed; --ignore-robots follows them");
        } else if (answer.HttpStatus >= 200 && answer.HttpStatus < 300) {
            if (!IsText(answer)) {
                notes_.push_back("robots.txt of " + host + " is not text (" +
                                 (answer.ContentType.empty() ? "binary" : answer.ContentType) +
                                 "); it is taken as allowing everything");
            } else {
                if (answer.Cut) {
                    notes_.push_back("robots.txt of " + host + " is longer than 512 KB; its start is obeyed");
                }
                rules = RobotsRules(answer.Body, RobotsAgentNames(options_.UserAgent));
            }
        }
        if (const std::optional<double> delay = rules.CrawlDelay(); delay && *delay > 0) {
            // Rounded up, so a tiny delay does not become none: 0.0004 s gives 1 ms, 1.5 s gives
            // 1500 ms.
            pace_ = std::chrono::milliseconds(static_cast<long long>(std::ceil(*delay * 1000)));
            notes_.push_back("robots.txt of " + host + " asks for " + Seconds(*delay) +
                             " s between pages (Crawl-delay); the crawl keeps to it");
        }
        // The list is copied out before the rules are moved into the frontier below.
        sitemaps = rules.Sitemaps();
        named = !sitemaps.empty();
        frontier_.SetRobots(std::move(rules));
    }
    // Reached when robots.txt names no sitemap or is ignored: the customary address is tried
    // instead. named stays false then, so a failed fetch of this guess is not reported.
    if (sitemaps.empty()) {
        sitemaps.push_back(SiteFile(site, "sitemap.xml"));
    }
    ReadSitemaps(site, std::move(sitemaps), named);
}

// Works through a queue, because a sitemap may itself list further sitemaps; those go to the back.
// It ends when the queue is empty, the address allowance is used up or too many files were named.
void CrawlRun::ReadSitemaps(const CrawlAddress& site, std::vector<std::string> sitemaps, bool named) {
    std::deque<std::string> queue(sitemaps.begin(), sitemaps.end());
    std::set<std::string> read;
    std::size_t pages = 0;
    while (!queue.empty() && pages < MostSitemapAddresses) {
        const std::string address = queue.front();
        queue.pop_front();
        const std::optional<CrawlAddress> parts = ParseCrawlAddress(address);
        // The insert comes last in the condition, so foreign or unparsable addresses do not count
        // towards the file limit, and a sitemap that lists itself is not read again.
        if (!parts || parts->Scheme != site.Scheme || parts->Host != site.Host ||
            !read.insert(address).second) {
            continue;  // another site's sitemap says nothing of this one
        }
        // The current address is already in the set, so 20 files are read and the 21st ends the
        // loop.
        if (read.size() > MostSitemapFiles) {
            notes_.push_back("the site names more than " + std::to_string(MostSitemapFiles) +
                             " sitemaps; the rest are not read");
            break;
        }
        const SiteFileAnswer answer = FetchSiteFile(address, Request(options_, MostSitemapBytes));
        if (answer.HttpStatus < 200 || answer.HttpStatus >= 300) {
            if (named) {
                notes_.push_back(
                    "the sitemap " + address + " could not be read (" +
                    (answer.HttpStatus == 0 ? answer.Failure : "HTTP " + std::to_string(answer.HttpStatus)) +
                    ")");
            }
            continue;
        }
        // A cut body holds only the start of the file, so it is not parsed at all.
        if (answer.Cut) {
            notes_.push_back("the sitemap " + address + " is larger than 50 MB; it is left out");
            continue;
        }
        try {
            // The parser is given what remains of the allowance; the loop condition keeps that
            // above zero.
            const SitemapList list = ParseSitemap(answer.Body, MostSitemapAddresses - pages);
            frontier_.AddSitemapPages(list.Pages, address);
            pages += list.Pages.size();
            queue.insert(queue.end(), list.Sitemaps.begin(), list.Sitemaps.end());
            if (list.Cut) {
                notes_.push_back("the sitemaps name more than " + std::to_string(MostSitemapAddresses) +
                                 " addresses; the first are taken");
            }
        } catch (const Error& error) {
            // One malformed sitemap costs only its own pages; the queue goes on.
            notes_.push_back("the sitemap " + address + " is left out: " + error.what());
        }
    }
}

// The scope has to be set before LearnSite, which takes the site's address from it, and LearnSite
// has to finish before Take, which judges the links by the rules just read.
std::vector<FedAddress> CrawlRun::Follow(AddressReport& record) {
    if (record.View > 0) {
        // The page's first size has led on already.
        frontier_.Describe(record);
        record.Links.clear();
        return {};
    }
    if (record.Number == 1 && !learned_) {
        // Set before the work starts, so the site's files are asked for at most once per run.
        learned_ = true;
        frontier_.SetScope(CrawlFrontier::ScopeAddress(record));
        // A start that gave no page leads nowhere: the site is not asked for more. (One
        // skipped as written before still leads on.)
        if (record.Captured || record.Skipped) {
            LearnSite(frontier_.Scope()->Start());
        }
    }
    return frontier_.Take(record);
}

// Notes on the site's files come before the frontier's notes on bounds and barred pages.
std::vector<std::string> CrawlRun::TakeNotes() {
    std::vector<std::string> notes = std::exchange(notes_, {});
    for (std::string& note : frontier_.TakeNotes()) {
        notes.push_back(std::move(note));
    }
    return notes;
}

}  // namespace quoralt
