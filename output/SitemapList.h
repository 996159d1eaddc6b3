#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quoralt {

// The addresses of a sitemap.xml (the sitemaps.org protocol): the <loc> of each <url>
// of a <urlset>, or of each <sitemap> of a <sitemapindex>, in the file's order.
struct SitemapList {
    std::vector<std::string> Pages;
    std::vector<std::string> Sitemaps;  // a sitemap index names further sitemaps
    // More than `most` addresses: the rest were left out.
    bool Cut = false;
};

// The protocol's own bound on one file's addresses.
constexpr std::size_t MostSitemapAddresses = 50000;

// Throws Error (BadData) with a one-line reason when the text is not XML, or not a
// sitemap.
SitemapList ParseSitemap(std::string_view xml, std::size_t most = MostSitemapAddresses);

// Whether a file given as a list is a sitemap rather than lines of addresses: its first
// element, past any XML declaration and remarks, is <urlset> or <sitemapindex>.
bool LooksLikeSitemap(std::string_view text);

}  // namespace quoralt
