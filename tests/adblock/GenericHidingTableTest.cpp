// The generic hiding table as our page-process extension reads it and answers a page's
// script: which selectors the names of a document call for, on which pages none.
#include <gtest/gtest.h>

#include <string>

#include "capture/webextension/GenericHidingTable.h"

namespace quoralt {
namespace {

constexpr char Table[] =
    "! Generic element hiding\n"
    "hide\t.ad-banner\t.ad-banner\t\n"
    "hide\t.adsbygoogle\tins.adsbygoogle[data-ad-client]\t\n"
    "hide\t.ad\t.ad.box\t\n"
    "hide\t.ad\t.ad.card\tshop.example\n"
    "hide\t#top-ad\t#Top-Ad\tnews.example,blog.example\n"
    "off\turl\t^[a-z][a-z0-9.+-]*://([^/:]*\\.)?bank\\.example[^a-zA-Z0-9_.%-]\n"
    "off\tsites\tmail.example\n";

TEST(GenericHidingTable, GivesTheSelectorsOfTheNamesAsked) {
    const GenericHidingTable table(Table);
    EXPECT_EQ(table.SelectorCount(), 5U);
    EXPECT_EQ(table.UnreadLines(), 0U);
    struct Case {
        const char* Names;
        const char* Address;
        const char* Selectors;
    };
    const Case cases[] = {
        {".adsbygoogle", "https://a.example/", "ins.adsbygoogle[data-ad-client]"},
        // Each selector of a name, in the table's order, each once.
        {".ad .ad-banner .ad", "https://a.example/", ".ad.box\n.ad.card\n.ad-banner"},
        // Names come in any case: quirks-mode pages match them so.
        {"#TOP-AD", "https://a.example/", "#Top-Ad"},
        {".header .download #address .advice .shadow", "https://a.example/", ""},
        {"", "https://a.example/", ""},
        // Off on a site and its subdomains, not on one that only ends alike.
        {".ad", "https://www.shop.example/p", ".ad.box"},
        {"#top-ad", "https://news.example:8080/", ""},
        {"#top-ad", "https://user@blog.example/x", ""},
        {"#top-ad", "https://fakenews.example/", "#Top-Ad"},
        {".ad", "http://[::1]:8080/", ".ad.box\n.ad.card"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.SelectorsFor(c.Names, c.Address), c.Selectors) << c.Names << " on " << c.Address;
    }
}

TEST(GenericHidingTable, ExceptionsTurnItOffOnWholePages) {
    const GenericHidingTable table(Table);
    const std::pair<const char*, bool> cases[] = {
        {"https://bank.example/login", true},
        {"https://www.bank.example/", true},
        {"HTTPS://BANK.EXAMPLE/", true},
        {"https://bank.example.evil/", false},
        {"https://mail.example/inbox", true},
        {"https://eu.mail.example/", true},
        {"https://notmail.example/", false},
        {"https://news.example/", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto& [address, off] : cases) {
        EXPECT_EQ(table.OffFor(address), off) << address;
    }
    EXPECT_TRUE(GenericHidingTable("off\tunless-sites\tonly.example\n").OffFor("https://a.example/"));
    EXPECT_FALSE(GenericHidingTable("off\tunless-sites\tonly.example\n").OffFor("https://x.only.example/"));
}

TEST(GenericHidingTable, LeavesOutLinesItCannotRead) {
    const GenericHidingTable table(
        "hide\t.a\t.a\r\n"
        "hide\t.b\n"             // no selector
        "hide\t\t.c\n"           // no key
        "off\turl\t(unclosed\n"  // a pattern that does not compile
        "off\tnowhere\tx\n"
        "unknown\t.d\t.d\n"
        "\n! a comment\n");
    EXPECT_EQ(table.SelectorCount(), 1U);
    EXPECT_EQ(table.UnreadLines(), 5U);
    EXPECT_EQ(table.SelectorsFor(".a .b .c .d", "https://a.example/"), ".a");
    EXPECT_FALSE(table.OffFor("https://a.example/"));
}

TEST(GenericHidingTable, FindsTheNamesInADocumentsMarkup) {
    const std::pair<const char*, const char*> cases[] = {
        {R"(<div id="Top-Ad" class="menu  nav-ad	X"><ins class="adsbygoogle" data-ad-client="1"></ins></div>)",
         "#top-ad .menu .nav-ad .x .adsbygoogle"},
        // Each once; attributes that only end in the names are not them. Text that looks
        // like one gives a name too, which only asks the table for nothing.
        {R"(<p class="a"><b class="a" data-class="b" data-id="c" grid="d"> class="e"</b></p>)", ".a .e"},
        {R"(<div class="" id=""><span class=" ">)", ""},
        {R"(<div class="unclosed)", ".unclosed"},
        {"", ""},
    };
    for (const auto& [markup, names] : cases) {
        EXPECT_EQ(NamesInMarkup(markup), names) << markup;
    }
    const GenericHidingTable table(Table);
    EXPECT_EQ(table.SelectorsForMarkup(R"(<html><body><ins class="adsbygoogle"></ins><div class="AD-BANNER">)"
                                       R"(</div></body></html>)",
                                       "https://a.example/"),
              "ins.adsbygoogle[data-ad-client]\n.ad-banner");
}

TEST(GenericHidingTable, HostOfAddress) {
    EXPECT_EQ(HostOfAddress("https://WWW.Example.org:443/a?b#c"), "www.example.org");
    EXPECT_EQ(HostOfAddress("http://user:pw@a.example/"), "a.example");
    EXPECT_EQ(HostOfAddress("http://a.example?q=@b.example"), "a.example");
    EXPECT_EQ(HostOfAddress("file:///home/a.html"), "");
    EXPECT_EQ(HostOfAddress("about:blank"), "");
}

}  // namespace
}  // namespace quoralt
