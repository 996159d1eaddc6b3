// The gallery's HTML: what comes from outside (addresses, titles, messages, file
// names) shows as text and never becomes markup, script or a link elsewhere.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "base/Error.h"
#include "cli/grab/GalleryPage.h"

namespace quoralt {
namespace {

TEST(HtmlEscape, TextStaysText) {
    const struct {
        const char* Text;
        const char* Html;
    } cases[] = {
        {"", ""},
        {"Plain title", "Plain title"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"a \"quoted\" 'word'", "a &quot;quoted&quot; &#39;word&#39;"},
        {"Fish & Chips &amp;", "Fish &amp; Chips &amp;amp;"},
        {"\" onerror=\"alert(1)", "&quot; onerror=&quot;alert(1)"},
        {"Überschrift – 見出し", "Überschrift – 見出し"},
        {"bad \xff byte", "bad \xEF\xBF\xBD byte"},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlEscape(c.Text), c.Html) << c.Text;
    }
}

TEST(RelativeLink, FromTheGalleryFolderPercentEncoded) {
    const struct {
        const char* Folder;
        const char* File;
        const char* Link;
    } cases[] = {
        {"shots", "shots/1-example.org.png", "1-example.org.png"},
        {"", "shots/a.png", "shots/a.png"},
        {"report", "shots/a.png", "../shots/a.png"},
        {"shots", "shots/page #1?.png", "page%20%231%3F.png"},
        {"shots", "shots/\"><script>.png", "%22%3E%3Cscript%3E.png"},
        {"shots", "shots/Über.png", "%C3%9Cber.png"},
        {"shots", "shots/100%.png", "100%25.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelativeLink(c.Folder, c.File), c.Link) << c.Folder << " " << c.File;
    }
}

TEST(ThumbnailFileName, BesideTheFile) {
    EXPECT_EQ(ThumbnailFileName("shots/1-host.jpg"), "shots/1-host.thumb.png");
    EXPECT_EQ(ThumbnailFileName("page.png"), "page.thumb.png");
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(GalleryHtml, HostileTextIsShownNotRun) {
    GalleryEntry captured;
    captured.Record.Number = 1;
    captured.Record.Address = "https://example.org/?q=<img src=x onerror=alert(1)>";
    captured.Record.Captured = true;
    captured.Record.Title = "</title><script>alert('title')</script>";
    captured.Record.Reason = "remark <b>bold</b>";
    GalleryEntry failed;
    failed.Record.Number = 2;
    failed.Record.Address = "javascript:alert(2)";
    failed.Record.Reason = "<iframe src=//evil>";
    const std::string html = GalleryHtml({captured, failed}, GalleryRun{"2026-12-18 <b>", 2, false});

    // Our own script is the only one; no tag of theirs survives.
    EXPECT_EQ(Count(html, "<script"), 1u);
    EXPECT_EQ(Count(html, "<iframe"), 0u);
    EXPECT_EQ(Count(html, "<img src=x"), 0u);
    EXPECT_EQ(Count(html, "<b>"), 0u);
    EXPECT_NE(html.find("&lt;/title&gt;&lt;script&gt;alert(&#39;title&#39;)&lt;/script&gt;"),
              std::string::npos);
    // A web address is a link; a script address is text only.
    EXPECT_NE(html.find("<a href=\"https://example.org/?q=&lt;img src=x onerror=alert(1)&gt;\">"),
              std::string::npos);
    EXPECT_EQ(Count(html, "href=\"javascript:"), 0u);
    EXPECT_NE(html.find("2. javascript:alert(2)</p>"), std::string::npos);
}

TEST(GalleryHtml, SaysWhatTheRunDidAndHowItEnded) {
    GalleryEntry changed;
    changed.Record.Number = 3;
    changed.Record.Captured = true;
    changed.Record.Changes.Result = ChangeReport::State::Compared;
    changed.Record.Changes.ChangedPixels = 10;
    changed.Record.Changes.Area = 1000;
    changed.Record.Changes.Regions = {PixelRect{0, 0, 10, 1}};
    changed.FileLink = "3.png";
    changed.EarlierLink = "../before/3.png";
    changed.DiffLink = "3.diff.png";
    const std::string html = GalleryHtml({changed}, GalleryRun{"2026-12-18 08:30", 5, true});
    EXPECT_NE(html.find("1 of 5 addresses: 1 captured, 0 failed, 1 changed"), std::string::npos);
    EXPECT_NE(html.find("The run was stopped before the rest."), std::string::npos);
    EXPECT_NE(html.find("data-status=\"captured changed\""), std::string::npos);
    EXPECT_NE(html.find("changed 1.0% in 1 region"), std::string::npos);
    EXPECT_NE(html.find("src=\"../before/3.png\""), std::string::npos);
    EXPECT_NE(html.find("src=\"3.diff.png\""), std::string::npos);
    EXPECT_NE(html.find("type=\"range\""), std::string::npos);
    // Nothing from the network: no address outside the run's own files.
    EXPECT_EQ(Count(html, "http"), 0u);
}

// Several sizes: a card for each address at each size, in list order and then the
// sizes' order whatever order they ended in, each saying its size.
TEST(GalleryHtml, EachSizeOfAnAddressIsACardOfItsOwn) {
    std::vector<AddressReport> records;
    for (const auto& [number, view, size] :
         {std::tuple{2, 0, "390x844"}, {1, 1, "1280x800"}, {2, 1, "1280x800"}, {1, 0, "390x844"}}) {
        AddressReport record;
        record.Number = number;
        record.View = view;
        record.Viewport = size;
        record.Address = "page-" + std::to_string(number) + "-at-" + size;
        records.push_back(record);
    }
    const std::string html = GalleryHtml(GalleryEntries(records, "gallery.html", ""),
                                         GalleryRun{"2026-12-18 08:30", 4, false, true});
    EXPECT_NE(html.find("4 of 4 captures: 0 captured, 4 failed"), std::string::npos);
    std::size_t at = 0;
    for (const char* card : {"1. page-1-at-390x844", "viewport 390x844", "1. page-1-at-1280x800",
                             "viewport 1280x800", "2. page-2-at-390x844", "2. page-2-at-1280x800"}) {
        const std::size_t next = html.find(card, at);
        ASSERT_NE(next, std::string::npos) << card;
        at = next;
    }
    EXPECT_EQ(Count(html, "data-viewport=\"390x844\""), 2u);
    // One size: the cards are as they were.
    records.resize(1);
    const std::string one =
        GalleryHtml(GalleryEntries(records, "gallery.html", ""), GalleryRun{"2026-12-18 08:30", 1, false});
    EXPECT_EQ(Count(one, "viewport"), Count(html, "<meta name=\"viewport\""));
    EXPECT_NE(one.find("1 of 1 addresses"), std::string::npos);
}

TEST(GalleryFileOption, WantsAFileName) {
    EXPECT_EQ(GalleryFileOption("run.html"), "run.html");
    EXPECT_THROW(GalleryFileOption(""), Error);
    EXPECT_THROW(GalleryFileOption("shots/"), Error);
    EXPECT_THROW(GalleryFileOption("/tmp"), Error);
}

}  // namespace
}  // namespace quoralt
