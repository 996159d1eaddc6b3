// Pages with text: the invisible words, links and outline, read back with poppler and qpdf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/PdfWordBoxes.h"
#include "tests/writers_pdf/PdfTestSupport.h"
#include "writers/pdf/PdfDocumentWriter.h"

namespace quoralt {
namespace {

using testing::FoundWord;
using testing::ParseWordBoxes;
using testing::Quoted;
using testing::ReadWholeFile;
using testing::RunCommand;
using testing::TempFolder;

// 600 x 2000 pixels; continued on A4 that is 849 rows on sheets 1 and 2 and the rest
// on sheet 3, at 595/600 points per pixel.
constexpr int PictureWidth = 600;
constexpr int PictureHeight = 2000;
constexpr double ContinuedScale = 595.0 / 600.0;
// 842 points at 595/600 points per pixel are 849.08 rows, cut to whole rows. Two sheets take 1698
// of the 2000, leaving 302 for the third.
constexpr int RowsPerSheet = 849;

// A picture with a dark bar under each word (the part on the picture), so that a
// visible layer would show on it.
RasterImage Picture(const PageText& text) {
    RasterImage image(PictureWidth, PictureHeight);
    image.Fill(255, 255, 255);
    for (const PageWord& word : text.Words) {
        const TextBox& b = word.Box;
        // Clamped to the picture on both axes, so a box that lies wholly below it, such as one at
        // row 2500, paints nothing.
        for (int y = std::max(0, static_cast<int>(b.Top));
             y < std::min<double>(PictureHeight, b.Top + b.Height); ++y) {
            for (int x = std::max(0, static_cast<int>(b.Left));
                 x < std::min<double>(PictureWidth, b.Left + b.Width); ++x) {
                image.SetPixel(x, y, 200, 120, 40);
            }
        }
    }
    return image;
}

// Latin, Japanese, Arabic (drawn right to left), a character beyond the Basic
// Multilingual Plane, a word over the first sheet boundary, a link to sheet 3.
PageText Fixture(const std::string& title = "Grüße – テスト") {
    PageText text;
    text.Title = title;
    // The tests look words up by their text, so each must occur only once.
    text.Words = {
        {"Hello", {20, 40, 100, 24}, false},
        {"world", {130, 40, 100, 24}, false},
        {"日本語", {20, 100, 90, 30}, false},
        {"ابحرم", {20, 200, 120, 30}, true},  // "مرحبا" as drawn, right to left
        {"clef\xF0\x9D\x84\x9E", {20, 300, 150, 20}, false},
        {"boundary", {20, 840, 160, 20}, false},  // 9 rows on sheet 1, 11 on sheet 2
        {"last", {20, 1900, 80, 20}, false},
    };
    // The first link has two boxes and must become two clickable areas with the same address; its
    // ü has to be percent-encoded on the way. The second has no address but a row of the picture,
    // 1850, as its target.
    text.Links = {
        {{{20, 40, 100, 24}, {20, 70, 60, 24}}, "https://example.org/a?b=1&c=ü", std::nullopt},
        {{{130, 40, 100, 24}}, "", 1850.0},
    };
    text.Headings = {{1, "Intro", 40}, {2, "Détails", 300}, {3, "Deep", 320}, {1, "End 𝄞", 1900}};
    return text;
}

struct Layout {
    const char* Name;
    bool Continue;
};

// Sets only the continuation; the paper size keeps its default, which the expected values here
// take to be 595 by 842 points.
ImageIoParams ParamsFor(const Layout& layout) {
    ImageIoParams params;
    params.PdfContinueLongPages = layout.Continue;
    return params;
}

// Writes the pages (with their text, or without it) and checks the file with qpdf.
std::string WritePdf(const TempFolder& folder, const std::string& name, const std::vector<PageText>& pages,
                     const ImageIoParams& params, bool withText = true) {
    const std::string path = folder.File(name);
    auto document = CreatePdfDocument(path);
    // A copy that can be passed as non-const, which leaves the caller's parameters as they were.
    ImageIoParams pageParams = params;
    for (const PageText& text : pages) {
        // The picture is drawn from the text in either case, so a file written without text
        // differs from its twin only by the missing text layer.
        AddPdfPage(*document, Picture(text), pageParams, withText ? &text : nullptr);
    }
    ClosePdfDocument(document, params);
    const testing::CommandResult check = RunCommand("qpdf --check " + Quoted(path) + " 2>&1");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    return path;
}

std::string Text(const std::string& path, int page) {
    return RunCommand("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                      Quoted(path) + " -")
        .Output;
}

std::vector<FoundWord> WordBoxes(const std::string& path) {
    return ParseWordBoxes(RunCommand("pdftotext -bbox " + Quoted(path) + " - 2>/dev/null").Output);
}

// Where a box of the picture should be, worked out from the layout on its own: the
// sheet holding most of its rows, then the scale.
FoundWord Expected(const Layout& layout, const PageWord& word) {
    const TextBox& b = word.Box;
    if (layout.Continue) {
        int sheet = 0;
        double most = 0;
        for (int s = 0; s * RowsPerSheet < PictureHeight; ++s) {
            const double rows = std::min<double>((s + 1) * RowsPerSheet, b.Top + b.Height) -
                                std::max<double>(s * RowsPerSheet, b.Top);
            // Sheets the box does not touch give zero or a negative count and cannot win, and a
            // tie stays with the earlier sheet. For "boundary", rows 840 to 860, sheet 1 has 849 -
            // 840 = 9 rows and sheet 2 has 11, so sheet 2 is chosen.
            if (rows > most) {
                most = rows;
                sheet = s;
            }
        }
        // Can be negative: "boundary" starts 9 rows above its sheet, at about -8.9 points, because
        // the word is placed whole and not cut at the edge.
        const double top = (b.Top - sheet * RowsPerSheet) * ContinuedScale;
        return {sheet + 1,
                word.Text,
                b.Left * ContinuedScale,
                top,
                (b.Left + b.Width) * ContinuedScale,
                top + b.Height * ContinuedScale};
    }
    const PdfPlacedSize placed = FitImageToPage(PictureWidth, PictureHeight, 595, 842);
    // Each axis has its own scale, so a placed size that does not keep the exact proportions is
    // still followed. No offset is added: the picture is expected in the top left corner.
    const double sx = static_cast<double>(placed.Width) / PictureWidth;
    const double sy = static_cast<double>(placed.Height) / PictureHeight;
    return {1, word.Text, b.Left * sx, b.Top * sy, (b.Left + b.Width) * sx, (b.Top + b.Height) * sy};
}

constexpr Layout Layouts[] = {{"ContinuedOverA4Sheets", true}, {"FittedOnOneSheet", false}};

TEST(PdfTextLayer, ReadsBackInOrderInEveryScript) {
    TempFolder folder;
    const std::string path = WritePdf(folder, "text.pdf", {Fixture()}, ParamsFor(Layouts[0]));
    const std::string first = Text(path, 1);
    std::size_t at = 0;
    // Poppler wraps a right-to-left line in U+202B ... U+202C and gives it in logical order.
    for (const std::string word : {"Hello world", "日本語", "\u202Bمرحبا\u202C", "clef\xF0\x9D\x84\x9E"}) {
        const std::size_t found = first.find(word, at);
        ASSERT_NE(found, std::string::npos) << word << " after " << at << " in\n" << first;
        // The next search starts after this word, which makes the loop check the reading order and
        // not just that the words are there.
        at = found + word.size();
    }
    EXPECT_EQ(first.find("boundary"), std::string::npos) << "most of it lies on sheet 2";
    EXPECT_NE(Text(path, 2).find("boundary"), std::string::npos);
    EXPECT_NE(Text(path, 3).find("last"), std::string::npos);
}

TEST(PdfTextLayer, EachWordLiesOnItsMappedBox) {
    TempFolder folder;
    const PageText text = Fixture();
    for (const Layout& layout : Layouts) {
        SCOPED_TRACE(layout.Name);
        const std::vector<FoundWord> found =
            WordBoxes(WritePdf(folder, std::string(layout.Name) + ".pdf", {text}, ParamsFor(layout)));
        // The equal count shows that no word was split, doubled or lost; the lookup by text below
        // would not notice an extra one.
        ASSERT_EQ(found.size(), text.Words.size());
        for (const PageWord& word : text.Words) {
            const FoundWord want = Expected(layout, word);
            const auto got = std::find_if(found.begin(), found.end(),
                                          [&](const FoundWord& f) { return f.Text == word.Text; });
            ASSERT_NE(got, found.end()) << word.Text;
            EXPECT_EQ(got->Page, want.Page) << word.Text;
            EXPECT_NEAR(got->XMin, want.XMin, 2) << word.Text;
            EXPECT_NEAR(got->XMax, want.XMax, 2) << word.Text;
            EXPECT_NEAR(got->YMin, want.YMin, 2) << word.Text;
            EXPECT_NEAR(got->YMax, want.YMax, 2) << word.Text;
        }
    }
}

TEST(PdfTextLayer, RendersExactlyAsThePictureAlone) {
    TempFolder folder;
    for (const Layout& layout : Layouts) {
        SCOPED_TRACE(layout.Name);
        const std::string name = layout.Name;
        const std::string with = WritePdf(folder, name + "-with.pdf", {Fixture()}, ParamsFor(layout));
        const std::string without =
            WritePdf(folder, name + "-without.pdf", {Fixture()}, ParamsFor(layout), false);
        for (const auto& [pdf, prefix] : {std::pair{with, "with"}, std::pair{without, "without"}}) {
            ASSERT_EQ(RunCommand("pdftoppm -r 60 " + Quoted(pdf) + " " + Quoted(folder.File(name + prefix)))
                          .ExitCode,
                      0);
        }
        const int sheets = layout.Continue ? 3 : 1;
        for (int sheet = 1; sheet <= sheets; ++sheet) {
            // pdftoppm adds the page number to the prefix, with a single digit for documents as
            // short as these.
            const std::string suffix = "-" + std::to_string(sheet) + ".ppm";
            const std::string shown = ReadWholeFile(folder.File(name + "with" + suffix));
            // A missing file reads as an empty string, so without this check two failed renders
            // would compare as equal.
            ASSERT_FALSE(shown.empty()) << suffix;
            // Compared inside EXPECT_TRUE, so that a difference does not print two whole images to
            // the log.
            EXPECT_TRUE(shown == ReadWholeFile(folder.File(name + "without" + suffix))) << "sheet " << sheet;
        }
    }
}

TEST(PdfTextLayer, LinksOpenTheirAddressOrTheirPlace) {
    TempFolder folder;
    const std::string path = WritePdf(folder, "links.pdf", {Fixture()}, ParamsFor(Layouts[0]));
    // Prints one line for each link annotation: the address, or the target page's reference and
    // the height to show at its top, followed by the four numbers of the rectangle. qpdf's JSON
    // puts u: in front of text strings, hence that prefix in the expected targets.
    const std::string links =
        RunCommand("qpdf --json --json-key=qpdf " + Quoted(path) +
                   R"jq( | jq -r '.qpdf[1] | to_entries[] | .value.value | select(."/Subtype"? == "/Link")
                       | [(."/A"."/URI" // ."/Dest"[0] + " " + (."/Dest"[3] | tostring))] + (."/Rect" | map(tostring))
                       | join(" ")')jq")
            .Output;
    const std::string pages = RunCommand("qpdf --json --json-key=pages " + Quoted(path) +
                                         " | jq -r '[.pages[].object] | join(\",\")'")
                                  .Output;
    // The expected target below names sheet 3 as 17 0 R. If object numbers shift, the test stops
    // here instead of failing later with a puzzling link.
    ASSERT_EQ(pages, "11 0 R,14 0 R,17 0 R\n");

    // Rectangles from the picture's boxes at 595/600 points per pixel, bottom up on
    // an 842-point sheet; the place row 1850 lies on sheet 3, which starts at row 1698.
    const double s = ContinuedScale;
    struct Link {
        std::string Target;
        double Left, Bottom, Right, Top;
    };
    // Row r on sheet 1 lies at 842 - r * s, so the first box, rows 40 to 64, has its bottom edge
    // at 842 - 64 * s. The inner link's height is 842 - 152 * s = 691.27, cut to "691.2" so that
    // the file's own rounding does not matter.
    const Link expected[] = {
        {"u:https://example.org/a?b=1&c=%C3%BC", 20 * s, 842 - 64 * s, 120 * s, 842 - 40 * s},
        {"u:https://example.org/a?b=1&c=%C3%BC", 20 * s, 842 - 94 * s, 80 * s, 842 - 70 * s},
        {"17 0 R " + std::to_string(842 - (1850 - 2 * RowsPerSheet) * s).substr(0, 5), 130 * s, 842 - 64 * s,
         230 * s, 842 - 40 * s},
    };
    std::istringstream lines(links);
    std::string line;
    for (const Link& want : expected) {
        ASSERT_TRUE(std::getline(lines, line)) << links;
        SCOPED_TRACE(line);
        // Tests for a prefix, since the height in the line can have more digits than the expected
        // one.
        EXPECT_EQ(line.rfind(want.Target, 0), 0U);
        // Targets contain spaces themselves, so the search for the space before the rectangle
        // begins at the target's last character and also passes over any further digits of the
        // height.
        std::istringstream rest(line.substr(line.find(' ', want.Target.size() - 1)));
        double left = 0, bottom = 0, right = 0, top = 0;
        rest >> left >> bottom >> right >> top;
        EXPECT_NEAR(left, want.Left, 2);
        EXPECT_NEAR(bottom, want.Bottom, 2);
        EXPECT_NEAR(right, want.Right, 2);
        EXPECT_NEAR(top, want.Top, 2);
    }
    EXPECT_FALSE(std::getline(lines, line)) << "one link too many: " << line;
}

// With link targets, a web link to a picture of the document jumps to it: to the row
// of the anchor its fragment names (here on the third sheet of the first picture),
// or to the top of the picture; others stay web links. Without them nothing changes.
TEST(PdfTextLayer, LinksToPicturesOfTheDocumentJumpInsideIt) {
    TempFolder folder;
    PageText first = Fixture("First");
    first.Links = {{{{20, 40, 100, 24}}, "https://site/second", std::nullopt},
                   {{{20, 70, 100, 24}}, "https://elsewhere/", std::nullopt}};
    first.Anchors = {{"late", 1850}, {"late", 10}};  // the first of a name counts
    PageText second = Fixture("Second");
    second.Links = {{{{20, 40, 100, 24}}, "https://site/first#late", std::nullopt},
                    {{{20, 70, 100, 24}}, "https://site/first#nowhere", std::nullopt}};
    const std::string path = folder.File("jumps.pdf");
    PdfDocumentSeams seams;
    // Answers with the picture's index in the document, from 0, and the fragment; nullopt leaves
    // the link pointing to the web. The first picture links to the second, which has not been
    // added yet when the first one is, so such a target can only be settled later.
    seams.LinkTargets = [](const std::string& uri) -> std::optional<PdfLinkTarget> {
        const std::string page = uri.substr(0, uri.find('#'));
        const std::string fragment = uri.find('#') == std::string::npos ? "" : uri.substr(uri.find('#') + 1);
        if (page == "https://site/first") {
            return PdfLinkTarget{0, fragment};
        }
        if (page == "https://site/second") {
            return PdfLinkTarget{1, fragment};
        }
        return std::nullopt;
    };
    auto document = CreatePdfDocument(path, seams);
    ImageIoParams params = ParamsFor(Layouts[0]);
    AddPdfPage(*document, Picture(first), params, &first);
    AddPdfPage(*document, Picture(second), params, &second);
    ClosePdfDocument(document, params);
    EXPECT_EQ(RunCommand("qpdf --check " + Quoted(path) + " >/dev/null 2>&1").ExitCode, 0);
    // Prints the page each link stands on, then either the target page and height or the address,
    // with pages counted from 1.
    const std::string links =
        RunCommand("qpdf --json " + Quoted(path) +
                   R"jq( | jq -r '. as $d | [$d.pages[].object] as $p | $d.pages | to_entries[] | .key as $i
                       | .value.object as $o | $d.qpdf[1]["obj:" + $o].value."/Annots"[]? | $d.qpdf[1]["obj:" + .].value
                       | "\($i + 1) " + (if ."/Dest" then (."/Dest"[0] as $t | "page \(($p | index($t)) + 1) \(."/Dest"[3])")
                                          else ."/A"."/URI" end)')jq")
            .Output;
    // Row 1850 lies 152 rows into sheet 3, which gives 691.27. Had the second "late" at row 10
    // counted, the link would lead to page 1. The second picture begins on page 4, after the three
    // sheets of the first, and the unknown fragment falls back to the top of page 1, at 842.
    const double late = 842 - (1850 - 2 * RowsPerSheet) * ContinuedScale;
    std::ostringstream expected;
    expected << "1 page 4 842\n1 u:https://elsewhere/\n"
             << "4 page 3 " << std::round(late * 100) / 100 << "\n4 page 1 842\n";
    EXPECT_EQ(links, expected.str());
}

// "title@sheet(children)" for every outline entry, in order.
std::string OutlineOf(const std::string& path) {
    return RunCommand(
               "qpdf --json --json-key=outlines " + Quoted(path) +
               R"jq( | jq -r 'def entry: "\(.title)@\(.destpageposfrom1)(" + ([.kids[] | entry] | join(",")) + ")";
                                   [.outlines[] | entry] | join(",")')jq")
        .Output;
}

TEST(PdfTextLayer, OutlineHasEachPageWithItsHeadingsNested) {
    TempFolder folder;
    // An empty title falls back to "Page" and the number of the sheet the picture starts on, 4
    // here.
    PageText plain = Fixture("");
    // Starts at level 3 and then goes up to level 1: both become direct children of the page's
    // entry, with no empty entries for the levels skipped.
    plain.Headings = {{3, "Straight to h3", 10}, {1, "Top", 20}};
    PageText noHeadings = Fixture("Third");
    noHeadings.Headings.clear();
    const std::string path =
        WritePdf(folder, "outline.pdf", {Fixture(), plain, noHeadings}, ParamsFor(Layouts[0]));
    EXPECT_EQ(OutlineOf(path),
              "Grüße – テスト@1(Intro@1(Détails@1(Deep@1())),End 𝄞@3()),"
              "Page 4@4(Straight to h3@4(),Top@4()),"
              "Third@7()\n");
}

TEST(PdfTextLayer, PagesWithoutTextKeepTheirBytesAndMixWithPagesWithText) {
    TempFolder folder;
    const ImageIoParams params = ParamsFor(Layouts[1]);
    const std::string bare = WritePdf(folder, "bare.pdf", {Fixture()}, params, false);
    EXPECT_EQ(ReadWholeFile(bare).find("/Font"), std::string::npos);

    // A page with text and nothing on it but its title: no font, one outline entry.
    PageText titleOnly;
    titleOnly.Title = "Only a title";
    const std::string mixed = folder.File("mixed.pdf");
    auto document = CreatePdfDocument(mixed);
    ImageIoParams pageParams = params;
    // Has no text, so it gets no outline entry, but it still counts as a sheet: the first entry
    // points to page 2.
    AddPdfPage(*document, Picture(titleOnly), pageParams);
    AddPdfPage(*document, Picture(titleOnly), pageParams, &titleOnly);
    const PageText text = Fixture();
    AddPdfPage(*document, Picture(text), pageParams, &text);
    ClosePdfDocument(document, params);
    EXPECT_EQ(RunCommand("qpdf --check " + Quoted(mixed) + " >/dev/null").ExitCode, 0);
    EXPECT_EQ(OutlineOf(mixed),
              "Only a title@2(),Grüße – テスト@3(Intro@3(Détails@3(Deep@3())),End 𝄞@3())\n");
    EXPECT_NE(Text(mixed, 3).find("Hello world"), std::string::npos);
}

// What the page may hand over that draws nothing: skipped, the rest still written.
TEST(PdfTextLayer, SkipsWordsAndLinksThatHaveNowhereToGo) {
    TempFolder folder;
    PageText text;
    text.Title = "Odd";
    // Empty text, no height, no width, a place below the picture and nothing but control
    // characters: these five are dropped. In the sixth, C3 is not followed by a continuation byte,
    // so that byte alone becomes U+FFFD and the parenthesis after it survives.
    text.Words = {
        {"", {10, 10, 50, 20}, false},         {"flat", {10, 10, 50, 0}, false},
        {"thin", {10, 10, 0, 20}, false},      {"below", {10, 2500, 50, 20}, false},
        {"\x01\x02", {10, 10, 50, 20}, false}, {"bad\xC3(utf8", {10, 50, 100, 20}, false},
        {"kept", {10, 100, 50, 20}, false},
    };
    // One link has a box but no target, the other a target but no area.
    text.Links = {{{{10, 10, 50, 20}}, "", std::nullopt},
                  {{{10, 10, 0, 0}}, "https://x.test/", std::nullopt}};
    // The heading without text is dropped. The one far below the picture is kept and held to the
    // last sheet, 3, and its level 7 does not stop it from sitting directly under the page's
    // entry.
    text.Headings = {{1, "", 10}, {7, "Far below", 1e9}};
    const std::string path = WritePdf(folder, "odd.pdf", {text}, ParamsFor(Layouts[0]));
    const std::vector<FoundWord> found = WordBoxes(path);
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(found[0].Text, "bad\xEF\xBF\xBD(utf8");
    EXPECT_EQ(found[1].Text, "kept");
    // With every link dropped, the pages must not carry even an empty annotation list.
    EXPECT_EQ(ReadWholeFile(path).find("/Annots"), std::string::npos);
    EXPECT_EQ(OutlineOf(path), "Odd@1(Far below@3())\n");
}

}  // namespace
}  // namespace quoralt
