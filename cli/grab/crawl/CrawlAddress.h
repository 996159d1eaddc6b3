#pragma once

#include <optional>
#include <string>

namespace quoralt {

// The parts of an absolute http:, https: or file: address a crawl compares, normalised:
// scheme and host in lower case, no default port, dot segments resolved, percent
// escapes in upper case (and unreserved characters unescaped), an empty path "/",
// no fragment.
struct CrawlAddress {
    std::string Scheme;
    std::string Host;
    int Port = -1;  // -1: the scheme's default
    std::string Path;
    std::string Query;  // without "?"; empty when none
};
std::optional<CrawlAddress> ParseCrawlAddress(const std::string& address);

// The same page reached by two addresses has one key: besides the normalisation above,
// "index.html" (or ".htm") falls to its folder, tracking parameters (utm_*, fbclid,
// gclid and the like) are dropped and the rest sorted by name. nullopt: not an address
// a crawl can follow.
std::optional<std::string> SamePageKey(const std::string& address);

// The fragment, percent escapes decoded; empty when none.
std::string FragmentOf(const std::string& address);

// The address's path and query as robots.txt rules match them ("/a/b?c").
std::string PathAndQuery(const CrawlAddress& address);

// scheme://host[:port]/NAME, such as the site's robots.txt or sitemap.xml.
std::string SiteFile(const CrawlAddress& address, const std::string& name);

// Whether the address's name ends like a file that is no web page (a PDF, an archive,
// a picture, a sound, a film, a program): not loaded at all. Other downloads are told
// by their type once loaded.
bool NamesADownload(const CrawlAddress& address);

// Where a crawl may go: the start's scheme, host and port, and at or below the start's
// folder (the path up to its last "/") unless the whole host is allowed.
class CrawlScope {
public:
    // Throws Error when the start is no address a crawl can follow.
    CrawlScope(const std::string& start, bool wholeHost);
    bool Holds(const std::string& address) const;
    const CrawlAddress& Start() const { return start_; }
    const std::string& Folder() const { return folder_; }

private:
    CrawlAddress start_;
    std::string folder_;
    bool wholeHost_;
};

}  // namespace quoralt
