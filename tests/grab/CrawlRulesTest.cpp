// The plain rules of a crawl: which addresses are one page, where a crawl may go,
// what robots.txt allows, what a sitemap lists, and the order pages are found in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Error.h"
#include "cli/grab/GrabOptions.h"
#include "cli/grab/crawl/CrawlAddress.h"
#include "cli/grab/crawl/CrawlFrontier.h"
#include "cli/grab/crawl/RobotsRules.h"
#include "output/SitemapList.h"

namespace quoralt {
namespace {

using Strings = std::vector<std::string>;

struct SamePageCase {
    const char* A;
    const char* B;
    bool Same;
};

TEST(CrawlAddress, SamePageKeysJoinWhatIsOnePage) {
    const SamePageCase cases[] = {
        {"http://h/a#one", "http://h/a#two", true},
        {"http://h:80/a", "http://h/a", true},
        {"https://h:443/a", "https://h/a", true},
        {"http://h:8080/a", "http://h/a", false},
        {"HTTP://H.Example.ORG./a", "http://h.example.org/a", true},
        {"http://h/docs/index.html", "http://h/docs/", true},
        {"http://h/docs/index.htm", "http://h/docs/", true},
        {"http://h/docs/Index.html", "http://h/docs/", false},
        {"http://h/docs/index.html", "http://h/docs", false},
        {"http://h/a?utm_source=x&utm_medium=y", "http://h/a", true},
        {"http://h/a?b=2&fbclid=z&a=1", "http://h/a?a=1&b=2", true},
        {"http://h/a?b=2&b=1", "http://h/a?b=1&b=2", false},  // the order of one name's values counts
        {"http://h/a?", "http://h/a", true},
        {"http://h/x/../a", "http://h/a", true},
        {"http://h/%7euser/%c3%a9", "http://h/~user/%C3%A9", true},
        {"http://h/a b", "http://h/a%20b", true},
        {"http://h", "http://h/", true},
        {"http://h/a", "https://h/a", false},
        {"http://h/a/", "http://h/a", false},
        {"file:///doc/index.html", "file:///doc/", true},
    };
    for (const SamePageCase& c : cases) {
        const auto a = SamePageKey(c.A);
        const auto b = SamePageKey(c.B);
        ASSERT_TRUE(a && b) << c.A << " / " << c.B;
        EXPECT_EQ(*a == *b, c.Same) << c.A << " -> " << *a << "\n" << c.B << " -> " << *b;
    }
    for (const char* none :
         {"mailto:a@b.c", "javascript:void(0)", "ftp://h/a", "data:text/html,x", "http://", "a/b"}) {
        EXPECT_FALSE(SamePageKey(none)) << none;
    }
}

TEST(CrawlAddress, FragmentsAreDecoded) {
    EXPECT_EQ(FragmentOf("http://h/a#part-2"), "part-2");
    EXPECT_EQ(FragmentOf("http://h/a#caf%C3%A9"), "caf\xC3\xA9");
    EXPECT_EQ(FragmentOf("http://h/a"), "");
}

TEST(CrawlAddress, ScopeIsTheStartsFolderOrItsHost) {
    struct Case {
        const char* Start;
        bool WholeHost;
        const char* Address;
        bool Held;
    } const cases[] = {
        {"http://h/docs/guide/index.html", false, "http://h/docs/guide/ch1.html", true},
        {"http://h/docs/guide/index.html", false, "http://h/docs/guide/part/ch1.html", true},
        {"http://h/docs/guide/index.html", false, "http://h/docs/other.html", false},
        {"http://h/docs/guide/index.html", false, "http://h/docs/guidebook/a.html", false},
        {"http://h/docs/guide/index.html", true, "http://h/docs/other.html", true},
        {"http://h/docs/guide/index.html", true, "http://other/docs/guide/a.html", false},
        {"http://h/docs/guide/index.html", true, "https://h/docs/guide/a.html", false},
        {"http://h/docs/guide/index.html", false, "http://h:8080/docs/guide/a.html", false},
        {"http://h:80/docs/", false, "http://h/docs/a", true},
        {"http://h/docs", false, "http://h/other", true},  // "docs" is a page of the root folder
        {"file:///usr/share/doc/x/html/index.html", false, "file:///usr/share/doc/x/html/ch01.html", true},
        {"file:///usr/share/doc/x/html/index.html", false, "file:///etc/passwd", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CrawlScope(c.Start, c.WholeHost).Holds(c.Address), c.Held) << c.Start << " " << c.Address;
    }
    EXPECT_THROW(CrawlScope("mailto:a@b.c", false), Error);
    EXPECT_THROW(CrawlScope("example.org/docs", false), Error);
}

TEST(CrawlAddress, DownloadsAreToldByTheirNames) {
    for (const char* download :
         {"http://h/a.pdf", "http://h/b/c.ZIP", "http://h/x.tar.gz", "http://h/p.png?size=2"}) {
        EXPECT_TRUE(NamesADownload(*ParseCrawlAddress(download))) << download;
    }
    for (const char* page :
         {"http://h/a.html", "http://h/pdf", "http://h/report.php?file=a.pdf", "http://h/.png"}) {
        EXPECT_FALSE(NamesADownload(*ParseCrawlAddress(page))) << page;
    }
}

TEST(RobotsRules, TheGroupOfOurNameOrElseOfEveryoneDecides) {
    const std::string text =
        "# comment\n"
        "User-agent: *\n"
        "Disallow: /private/\n"
        "Disallow: /*.cgi$\n"
        "Allow: /private/open/\n"
        "Crawl-delay: 2\n"
        "\n"
        "User-agent: OtherBot\n"
        "Disallow: /\n"
        "Sitemap: https://h/sitemap-a.xml\n";
    const RobotsRules rules(text, RobotsAgentNames(""));
    struct Case {
        const char* Path;
        bool Allowed;
    } const cases[] = {
        {"/", true},
        {"/private/", false},
        {"/private/x.html", false},
        {"/private/open/x.html", true},
        {"/run.cgi", false},
        {"/run.cgi?x=1", true},
        {"/robots.txt", true},
        {"/privateer", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules.Allows(c.Path), c.Allowed) << c.Path;
    }
    EXPECT_EQ(rules.CrawlDelay(), 2.0);
    EXPECT_EQ(rules.Sitemaps(), Strings{"https://h/sitemap-a.xml"});

    // A group naming us takes the place of "*".
    const RobotsRules ours("User-agent: *\nDisallow: /\n\nUser-agent: Quoralt-Grab\nDisallow: /tmp/\n",
                           RobotsAgentNames(""));
    EXPECT_TRUE(ours.Allows("/docs/"));
    EXPECT_FALSE(ours.Allows("/tmp/a"));
    // So does one naming the product of --user-agent.
    const RobotsRules chosen("User-agent: *\nAllow: /\n\nUser-agent: mybot\nDisallow: /\n",
                             RobotsAgentNames("MyBot/2.0 (+https://example.org/bot)"));
    EXPECT_FALSE(chosen.Allows("/docs/"));
}

TEST(RobotsRules, EdgeCasesOfTheFormat) {
    // Several agents share one group; an empty Disallow allows; the longer rule wins,
    // Allow on a tie; escapes compare in either case.
    const RobotsRules rules(
        "user-agent: a\nUSER-AGENT: *\ndisallow:\ndisallow: /a\nallow: /a\nDisallow: /b%2fc\nDisallow: "
        "/x*y/z\n",
        RobotsAgentNames(""));
    EXPECT_TRUE(rules.Allows("/a/page"));
    EXPECT_FALSE(rules.Allows("/b%2Fc"));
    EXPECT_FALSE(rules.Allows("/x1/2y/z/w"));
    EXPECT_TRUE(rules.Allows("/x1/z"));
    // Nothing but noise allows everything; a rule before any group names no one.
    EXPECT_TRUE(RobotsRules("\x89PNG\r\n\x1a\n garbage: here", {"quoralt-grab"}).Allows("/a"));
    EXPECT_TRUE(RobotsRules("Disallow: /\n", {"quoralt-grab"}).Allows("/a"));
    EXPECT_FALSE(RobotsRules::BarringAll().Allows("/a"));
    EXPECT_FALSE(RobotsRules("User-agent: *\nCrawl-delay: soon\n", {"quoralt-grab"}).CrawlDelay());
}

TEST(SitemapList, ListsThePagesOrTheSitemapsItNames) {
    const SitemapList pages = ParseSitemap(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
        "  <url><loc> https://h/a?x=1&amp;y=2 </loc><lastmod>2026-01-01</lastmod></url>\n"
        "  <url><loc>https://h/b</loc></url>\n"
        "</urlset>\n");
    EXPECT_EQ(pages.Pages, (Strings{"https://h/a?x=1&y=2", "https://h/b"}));
    EXPECT_FALSE(pages.Cut);
    const SitemapList index = ParseSitemap(
        "<sm:sitemapindex xmlns:sm=\"http://www.sitemaps.org/schemas/sitemap/0.9\">"
        "<sm:sitemap><sm:loc>https://h/s1.xml</sm:loc></sm:sitemap></sm:sitemapindex>");
    EXPECT_EQ(index.Sitemaps, Strings{"https://h/s1.xml"});
    EXPECT_TRUE(index.Pages.empty());

    std::string many = "<urlset>";
    for (int i = 0; i < 30; ++i) {
        many += "<url><loc>https://h/" + std::to_string(i) + "</loc></url>";
    }
    const SitemapList cut = ParseSitemap(many + "</urlset>", 10);
    EXPECT_EQ(cut.Pages.size(), 10u);
    EXPECT_TRUE(cut.Cut);

    for (const char* bad : {"<html><body>Not found</body></html>", "<urlset><url><loc>x</url>", "plain text",
                            "\x89PNG\r\n\x1a\n"}) {
        EXPECT_THROW(ParseSitemap(bad), Error) << bad;
    }
    EXPECT_TRUE(LooksLikeSitemap("<?xml version=\"1.0\"?>\n<!-- made -->\n<urlset xmlns=\"x\">"));
    EXPECT_TRUE(LooksLikeSitemap("<sitemapindex>"));
    EXPECT_FALSE(LooksLikeSitemap("https://h/a\nhttps://h/b\n"));
    EXPECT_FALSE(LooksLikeSitemap("<html>"));
}

AddressReport Captured(int number, const std::string& address, Strings links,
                       const std::string& finalAddress = "") {
    AddressReport record;
    record.Number = number;
    record.Address = address;
    record.FinalAddress = finalAddress.empty() ? address : finalAddress;
    record.Captured = true;
    record.Links = std::move(links);
    return record;
}

Strings Addresses(const std::vector<FedAddress>& fed) {
    Strings out;
    for (const FedAddress& f : fed) {
        out.push_back(std::to_string(f.Number) + " " + f.Address);
    }
    return out;
}

TEST(CrawlFrontier, NumbersPagesBreadthFirstWhateverOrderTheyEndIn) {
    CrawlFrontier frontier("http://h/d/", CrawlBounds{});
    AddressReport start = Captured(1, "http://h/d/",
                                   {"http://h/d/a", "http://h/d/b", "http://h/d/a", "http://h/d/index.html",
                                    "http://h/out", "http://x/d/c", "http://h/d/file.pdf"});
    EXPECT_EQ(Addresses(frontier.Take(start)), (Strings{"2 http://h/d/a", "3 http://h/d/b"}));
    EXPECT_EQ(start.Depth, 0);
    // b ends first: its links wait until a's have been numbered.
    AddressReport b = Captured(3, "http://h/d/b", {"http://h/d/b1", "http://h/d/a"});
    EXPECT_TRUE(frontier.Take(b).empty());
    EXPECT_EQ(b.Depth, 1);
    EXPECT_EQ(b.FoundOn, "http://h/d/");
    AddressReport a = Captured(2, "http://h/d/a", {"http://h/d/a1?utm_source=z", "http://h/d/a1#x"});
    EXPECT_EQ(Addresses(frontier.Take(a)), (Strings{"4 http://h/d/a1?utm_source=z", "5 http://h/d/b1"}));
}

TEST(CrawlFrontier, ARedirectCountsAsItsTargetAndTheBoundsAreSaid) {
    CrawlFrontier frontier("http://h/", CrawlBounds{false, 3, 1});
    AddressReport start = Captured(1, "http://h/", {"http://h/old", "http://h/new", "http://h/third"});
    EXPECT_EQ(Addresses(frontier.Take(start)), (Strings{"2 http://h/old", "3 http://h/new"}));
    const Strings notes = frontier.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("--max-pages 3"), std::string::npos);
    AddressReport old = Captured(2, "http://h/old", {"http://h/deeper"}, "http://h/new");
    EXPECT_TRUE(frontier.Take(old).empty());
    EXPECT_TRUE(old.Captured);
    AddressReport again = Captured(3, "http://h/new", {});
    frontier.Take(again);
    EXPECT_FALSE(again.Captured);
    EXPECT_TRUE(again.Skipped);
    EXPECT_NE(again.Reason.find("the same page as 2"), std::string::npos);
    EXPECT_EQ(frontier.CapturedPage("http://h/old#x"), 2);
    EXPECT_EQ(frontier.CapturedPage("http://h/new"), 2);
    EXPECT_FALSE(frontier.CapturedPage("http://h/third"));
}

TEST(CrawlFrontier, RobotsAndSitemapPagesComeLast) {
    CrawlFrontier frontier("http://h/", CrawlBounds{});
    frontier.SetScope("http://h/");
    frontier.SetRobots(RobotsRules("User-agent: *\nDisallow: /private/\n", {"quoralt-grab"}));
    frontier.AddSitemapPages({"http://h/only-in-sitemap", "http://h/a", "http://other/x"},
                             "http://h/sitemap.xml");
    AddressReport start = Captured(1, "http://h/", {"http://h/a", "http://h/private/b"});
    EXPECT_EQ(Addresses(frontier.Take(start)), Strings{"2 http://h/a"});
    EXPECT_NE(frontier.TakeNotes().at(0).find("robots.txt"), std::string::npos);
    AddressReport a = Captured(2, "http://h/a", {});
    EXPECT_EQ(Addresses(frontier.Take(a)), Strings{"3 http://h/only-in-sitemap"});
}

TEST(CrawlOptions, ACrawlTakesThePlaceOfAddresses) {
    const GrabOptions options =
        ParseGrabArguments({"--crawl", "https://h/docs/", "--crawl-scope", "host", "--max-pages", "20",
                            "--max-depth", "2", "--ignore-robots"});
    EXPECT_EQ(options.CrawlStart, "https://h/docs/");
    EXPECT_TRUE(options.CrawlWholeHost);
    EXPECT_EQ(options.MaxPages, 20);
    EXPECT_EQ(options.MaxDepth, 2);
    EXPECT_TRUE(options.IgnoreRobots);
    EXPECT_EQ(ParseGrabArguments({"--crawl", "https://h/"}).MaxPages, 500);
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string>{"--crawl", "https://h/", "https://h/b"},
          {"--crawl", "https://h/", "--list", "x.txt"},
          {"--crawl", "https://h/", "--shard", "0/2"},
          {"--crawl", "https://h/", "--crawl-scope", "site"},
          {"--crawl", "https://h/", "--max-pages", "0"},
          {"--max-pages", "5", "https://h/"}}) {
        EXPECT_THROW(ParseGrabArguments(wrong), Error) << wrong.back();
    }
}

}  // namespace
}  // namespace quoralt
