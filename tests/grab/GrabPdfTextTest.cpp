// quoralt-grab's PDF pages carry the page's text, links and headings, read back with
// poppler and qpdf as a reader would find them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "image/PixelRect.h"
#include "output/HeaderStamp.h"
#include "tests/grab/GrabPages.h"
#include "tests/grab/ToolRun.h"
#include "tests/support/PdfWordBoxes.h"
#include "writers/pdf/PdfSheets.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using grabtest::GrabPages;
using grabtest::Quoted;
using grabtest::RunGrabTool;
using grabtest::ToolResult;
using grabtest::ToolRunOptions;
using testing::FoundWord;
using testing::ParseWordBoxes;

// Runs the grab tool on pages the test itself serves and reads the finished PDF back through
// command-line readers, so text, positions, links and bookmarks are judged from outside the
// writer. The fixture's Grab makes and checks a file, Shell collects what pdftotext, qpdf and jq
// print, and Tokens or WordBoxes make that comparable. Expected positions start from the fixed
// layout of the placed page and are carried through the sheet plan by Land. Shell returns standard
// output only and drops the exit status, so a command that fails looks like one that printed
// little or nothing.
std::string Shell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {};
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    ::pclose(pipe);
    return output;
}

// Splits at white space, which includes the form feeds pdftotext writes at page ends, so page
// breaks and line wraps leave no tokens of their own.
std::vector<std::string> Tokens(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> tokens;
    for (std::string token; in >> token;) {
        tokens.push_back(token);
    }
    return tokens;
}

// How many of words are found in read, in their order, allowing a few to go astray.
std::size_t FoundInOrder(const std::vector<std::string>& words, const std::vector<std::string>& read) {
    // The first token not yet used up. Only the 20 tokens from here are tried, so a word missing
    // from the PDF cannot match a chance repeat far ahead and use up everything between. A miss
    // leaves it in place: for the words a b c read as a x c, a moves it to 1, b finds nothing, c
    // is met at 2, and the result is 2.
    std::size_t at = 0;
    std::size_t found = 0;
    for (const std::string& word : words) {
        for (std::size_t look = at; look < read.size() && look < at + 20; ++look) {
            if (read[look] == word) {
                at = look + 1;
                ++found;
                break;
            }
        }
    }
    return found;
}

// A documentation page: headings and paragraphs of words from a small vocabulary in
// an order no two paragraphs share, wrapped by the browser.
std::string LongPage(int paragraphs, std::vector<std::string>& words) {
    static const char* vocabulary[] = {"capture", "window",    "browser", "element", "picture", "address",
                                       "header",  "selection", "format",  "quality", "render",  "sheet",
                                       "scroll",  "document",  "page",    "layer",   "search",  "bookmark"};
    std::string html =
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Manual</title><style>"
        "body{margin:20px;font:16px/22px 'DejaVu Sans',sans-serif}</style></head><body>";
    // The fixed seed gives the same page on every run. Unsigned arithmetic wraps, and the upper
    // bits pick the word: 7 becomes 3429651764, which shifted right by 16 is 52332, and modulo the
    // 18 words that is 6, "header".
    unsigned seed = 7;
    for (int p = 0; p < paragraphs; ++p) {
        if (p % 10 == 0) {
            // The heading has no space before its number because Tokens would split it in two, and
            // the entry pushed to words below would then match neither half.
            html += "<h2>Part" + std::to_string(p / 10) + "</h2>";
            words.push_back("Part" + std::to_string(p / 10));
        }
        html += "<p>";
        for (int w = 0; w < 40; ++w) {
            seed = seed * 1103515245u + 12345u;
            std::string word = vocabulary[(seed >> 16) % std::size(vocabulary)];
            // Words 0, 9, 18, 27 and 36 of a paragraph carry its number, so the page's first word
            // is "header0". In a text that otherwise repeats 18 words, these marks show whether
            // the match is still in the right paragraph.
            if (w % 9 == 0) {
                word += std::to_string(p);
            }
            html += word + " ";
            words.push_back(word);
        }
        html += "</p>";
    }
    return html + "</body></html>";
}

// Words placed by the page itself: left, top of a 20-pixel line, in CSS pixels.
struct PlacedWord {
    const char* Text;
    int Left;
    int Top;
};
// Alpha lies left of the selection used in the crop test, the others inside it. The entries need
// not run from top to bottom, since each word is looked up by its text; the texts must therefore
// differ.
constexpr PlacedWord kPlaced[] = {{"Alpha", 40, 250},
                                  {"Bravo", 300, 900},
                                  {"Charlie", 120, 1800},
                                  {"Delta", 500, 2700},
                                  {"Echo", 200, 1140}};
// Both sizes must agree with the captured page: the width with the 800-pixel viewport the tests
// ask for, the height with the body height written in PlacedPage. The expected sheet plan is
// computed from them, so a change to one side alone moves every expected position.
constexpr int PlacedPageWidth = 800;
constexpr int PlacedPageHeight = 3000;

// Absolute positions and nowrap keep each word on a single 20-pixel line at known coordinates,
// whatever the font's widths are. The middle of a word's line is thus its top plus 10.
std::string PlacedPage() {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Placed words</title><style>"
        "body{margin:0;height:3000px;font:16px/20px 'DejaVu Sans',sans-serif}"
        "div,a{position:absolute;white-space:nowrap}</style></head><body>";
    for (const PlacedWord& word : kPlaced) {
        html += "<div style='left:" + std::to_string(word.Left) + "px;top:" + std::to_string(word.Top) +
                "px'>" + word.Text + "</div>";
    }
    // One link leaves the page and the other leads to the element at 2500 pixels, far enough down
    // to be on a later sheet once the page is split. The links test relies on these coordinates
    // and on this order.
    html +=
        "<a style='left:60px;top:100px' href='/elsewhere?q=1'>away</a>"
        "<a style='left:60px;top:140px' href='#far'>down</a>"
        "<div id='far' style='left:60px;top:2500px'>far</div>";
    return html + "</body></html>";
}

// With -bbox pdftotext gives each word with its box, measured from the top left of its page, which
// is why Land also counts from the top.
std::vector<FoundWord> WordBoxes(const fs::path& pdf) {
    return ParseWordBoxes(Shell("pdftotext -bbox " + Quoted(pdf) + " - 2>/dev/null"));
}

// Where a row of the picture lands: its sheet (from 1) and its distance in points from
// the sheet's top, with the points per pixel across.
struct Landing {
    // Stays 0 when no strip holds the row, which matches no real sheet.
    int Sheet = 0;
    double FromTop = 0;
    double Scale = 0;
};
Landing Land(const std::vector<PdfSheet>& sheets, double row) {
    for (std::size_t s = 0; s < sheets.size(); ++s) {
        for (const PdfStrip& strip : sheets[s].Strips) {
            // The end is exclusive, so a row at a break belongs to the strip that starts there and
            // not to the one before.
            if (row >= strip.Top && row < strip.Top + strip.Rows) {
                const double scale = strip.Height / strip.Rows;
                // PDF coordinates rise from the bottom, so the strip's upper edge is Y + Height
                // and its distance from the top is the sheet's height less that. With a sheet of
                // 842, Y 36, Height 770 and 1000 rows from Top 0, the scale is 0.77 and row 500
                // lands at 842 - 806 + 385 = 421.
                return {static_cast<int>(s + 1),
                        sheets[s].Height - (strip.Y + strip.Height) + (row - strip.Top) * scale, scale};
            }
        }
    }
    return {};
}

class GrabPdfText : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests that run side by side out of each other's folder.
        // Anything left under the same name is removed before use.
        dir_ = fs::temp_directory_path() / ("quoralt-pdftext-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run_.WorkingFolder = dir_.string();
        server_.AddPage("/placed", PlacedPage());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool into a PDF and checks the file with qpdf.
    fs::path Grab(const std::string& name, std::vector<std::string> arguments) {
        const fs::path pdf = dir_ / name;
        // Put in front, so the caller's list can end with the page addresses.
        arguments.insert(arguments.begin(), {"-o", pdf.string()});
        const ToolResult result = RunGrabTool(arguments, run_);
        // Checks that do not stop the test are used because a function returning a value cannot
        // use the ASSERT forms. The path therefore comes back even after a failed run, and the
        // caller's own checks go on with it.
        EXPECT_EQ(result.ExitCode, 0) << result.Err;
        const std::string check = Shell("qpdf --check " + Quoted(pdf) + " 2>&1");
        EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
        return pdf;
    }

    GrabPages server_;
    fs::path dir_;
    ToolRunOptions run_;
};

TEST_F(GrabPdfText, ALongPagesWordsReadBackInTheirOrder) {
    std::vector<std::string> words;
    // LongPage also fills words, which must be done before they are compared below. 120 paragraphs
    // of 40 words and 12 headings make 4812 entries, of which 4715 have to be found.
    server_.AddPage("/manual", LongPage(120, words));
    const fs::path pdf = Grab("manual.pdf", {"--viewport", "1000x800", server_.Url("/manual")});
    const std::vector<std::string> read = Tokens(Shell("pdftotext " + Quoted(pdf) + " -"));
    // Each word found after the one before it, allowing a few to go astray.
    const std::size_t found = FoundInOrder(words, read);
    EXPECT_GE(found, words.size() * 98 / 100) << found << " of " << words.size() << " in order";

    // Switched off, the document is the picture alone: no words, links or bookmarks.
    const fs::path bare =
        Grab("bare.pdf", {"--viewport", "1000x800", "--no-pdf-text", server_.Url("/manual")});
    EXPECT_TRUE(Tokens(Shell("pdftotext " + Quoted(bare) + " -")).empty());
    // The qdf form unpacks the streams, and disabling object streams keeps dictionaries as plain
    // text that grep can see. grep -c prints 0 when nothing matches; its non-zero exit status then
    // does not matter, as Shell ignores it.
    EXPECT_EQ(Shell("qpdf --qdf --object-streams=disable " + Quoted(bare) +
                    " - | grep -ac -e /Font -e /Annots -e /Outlines"),
              "0\n");
}

// A real documentation page: the first chapters of the Nettle library's manual, as
// Debian ships it (placed in the public domain, as its opening comment says), with
// its tables of contents, definitions, code examples and navigation lines.
TEST_F(GrabPdfText, ARealManualsWordsAreThereInTheDocumentsOrder) {
    const std::string page = QUORALT_TEST_DATA_DIR "/nettle-manual-part.html";
    std::ifstream in(page, std::ios::binary);
    server_.AddPage("/nettle",
                    std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    const fs::path pdf = Grab("nettle.pdf", {"--viewport", "1000x800", server_.Url("/nettle")});
    const std::vector<std::string> shown =
        Tokens(Shell("python3 " + Quoted(QUORALT_TEST_DATA_DIR "/words-of-html.py") + " " + Quoted(page)));
    // Without this floor, a word script that failed would give an empty list, and the 98 percent
    // checks below would pass with 0 of 0.
    ASSERT_GT(shown.size(), 3000u);
    // In the order the text was written into the document.
    const std::vector<std::string> raw = Tokens(Shell("pdftotext -raw " + Quoted(pdf) + " -"));
    const std::size_t inOrder = FoundInOrder(shown, raw);
    EXPECT_GE(inOrder, shown.size() * 98 / 100) << inOrder << " of " << shown.size() << " in order";
    // Read as poppler lays the page out: every word there, whatever order its columns take.
    std::vector<std::string> laidOut = Tokens(Shell("pdftotext " + Quoted(pdf) + " -"));
    std::vector<std::string> wanted = shown;
    // set_intersection needs both ranges sorted. It respects repeats: a word wanted five times and
    // read four times counts four, so lost copies of common words show up too.
    std::sort(laidOut.begin(), laidOut.end());
    std::sort(wanted.begin(), wanted.end());
    std::vector<std::string> common;
    std::set_intersection(wanted.begin(), wanted.end(), laidOut.begin(), laidOut.end(),
                          std::back_inserter(common));
    EXPECT_GE(common.size(), shown.size() * 98 / 100) << common.size() << " of " << shown.size();
}

TEST_F(GrabPdfText, JapaneseAndArabicComeOutAsUnicode) {
    struct Case {
        const char* Path;
        const char* Title;
        const char* Body;
        const char* Direction;
    };
    const Case cases[] = {
        {"/ja", "日本語のページ", "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。",
         "ltr"},
        {"/ar", "صفحة عربية", "مرحبا بالعالم هذه فقرة قصيرة", "rtl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        server_.AddPage(c.Path, std::string("<!DOCTYPE html><html dir='") + c.Direction +
                                    "'><head><meta charset='utf-8'><title>" + c.Title +
                                    "</title></head><body style='font:20px sans-serif'><h1>" + c.Title +
                                    "</h1><p>" + c.Body + "</p></body></html>");
        const fs::path pdf =
            Grab(std::string(c.Path + 1) + ".pdf", {"--viewport", "800x600", server_.Url(c.Path)});
        std::string text = Shell("pdftotext " + Quoted(pdf) + " -");
        // Poppler puts a right-to-left line between U+202B and U+202C.
        for (const char* mark : {"\u202B", "\u202C"}) {
            // The marks are not white space, so Tokens would leave them attached to the words.
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
                text.erase(at, std::string(mark).size());
            }
        }
        const std::vector<std::string> read = Tokens(text);
        std::string joined;
        for (const std::string& token : read) {
            // Joining with single spaces undoes the line breaks pdftotext put in, so the checks do
            // not depend on where a line wrapped.
            joined += token + " ";
        }
        // Word by word for Arabic, the whole line for Japanese, which has no spaces.
        for (const std::string& line : {std::string(c.Title), std::string(c.Body)}) {
            if (std::string(c.Direction) == "rtl") {
                for (const std::string& word : Tokens(line)) {
                    EXPECT_NE(joined.find(word), std::string::npos) << word << " in " << joined;
                }
            } else {
                // Spaces that came from wrapping or from gaps between glyph runs are removed
                // before the whole line is looked for.
                std::string squeezed = joined;
                std::erase(squeezed, ' ');
                EXPECT_NE(squeezed.find(line), std::string::npos) << line << " in " << joined;
            }
        }
        // jq -r prints the bare title with JSON escapes turned back into UTF-8, so it can be
        // compared with the source text.
        EXPECT_NE(Shell("qpdf --json --json-key=outlines " + Quoted(pdf) + " | jq -r '.outlines[0].title'")
                      .find(c.Title),
                  std::string::npos);
    }
}

// The same words through a crop under a header line, and over A4 sheets.
TEST_F(GrabPdfText, WordsLieWhereThePictureShowsThem) {
    // The tool gets no font option, so this has to equal the header font it uses by itself. The
    // title is what [title] expands to, and the height found here shifts every expected row of the
    // cropped file.
    const HeaderFont font{"Verdana", 12, RgbColour(0, 0, 0), RgbColour(255, 255, 255)};
    const int header = HeaderLineHeight("Placed words", font);
    // Must repeat the numbers given to --selection in the next call.
    const PixelRect kept{100, 200, 700, 2800};
    const fs::path cropped = Grab("cropped.pdf", {"--viewport", "800x600", "--selection", "100,200,700,2800",
                                                  "--header", "[title]", server_.Url("/placed")});
    const fs::path split = Grab(
        "split.pdf", {"--viewport", "800x600", "--paper", "a4", "--paper-split", server_.Url("/placed")});
    // A4 is 595 x 842 points; the capture is the page's 800 x 3000 pixels.
    const std::vector<PdfSheet> sheets = PlanPdfSheets(PlacedPageWidth, PlacedPageHeight, 595, 842, true);
    ASSERT_GE(sheets.size(), 3u);
    struct Layout {
        const char* Name;
        fs::path Pdf;
    };
    for (const Layout& layout : {Layout{"cropped", cropped}, Layout{"split", split}}) {
        SCOPED_TRACE(layout.Name);
        const std::vector<FoundWord> found = WordBoxes(layout.Pdf);
        for (const PlacedWord& word : kPlaced) {
            const auto got = std::find_if(found.begin(), found.end(),
                                          [&](const FoundWord& f) { return f.Text == word.Text; });
            // The middle of its 20-pixel line, and its left edge.
            double row = word.Top + 10.0;
            double left = word.Left;
            // The cropped file is a single sheet with one point to the pixel, so only the crop's
            // offset and the header need to be applied. Bravo, at 300 and 900, is expected at left
            // 200 and at 910 - 200 = 710 plus the header's height.
            Landing land{1, 0, 1};
            if (layout.Pdf == cropped) {
                // Only the left edge needs testing: Alpha at 40 is cut off by the edge at 100, and
                // the other words are within the selection on all sides.
                if (word.Left < kept.X1) {
                    EXPECT_EQ(got, found.end()) << word.Text << " lies outside the selection";
                    continue;
                }
                land.FromTop = row - kept.Y1 + header;
                left -= kept.X1;
            } else {
                land = Land(sheets, row);
                left *= land.Scale;
            }
            // Must stop the test here, since the lines below read through the iterator.
            ASSERT_NE(got, found.end()) << word.Text;
            EXPECT_EQ(got->Page, land.Sheet) << word.Text;
            EXPECT_NEAR(got->XMin, left, 2) << word.Text;
            // Middles are compared because the box poppler reports follows the font's own height,
            // not the 20-pixel line.
            EXPECT_NEAR((got->YMin + got->YMax) / 2, land.FromTop, 2) << word.Text;
        }
    }
    // The header's own text is on its line, above the page.
    const std::vector<FoundWord> found = WordBoxes(cropped);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].Text, "Placed");
    EXPECT_NEAR((found[0].YMin + found[0].YMax) / 2, header / 2.0, 2);
}

TEST_F(GrabPdfText, LinksOpenTheirAddressOrTheSheetOfTheirPlace) {
    const fs::path pdf = Grab(
        "links.pdf", {"--viewport", "800x600", "--paper", "a4", "--paper-split", server_.Url("/placed")});
    // Gives one line per link annotation: its address, or the page object its destination names,
    // then the four numbers of its rectangle. The ? after the subtype lets the filter pass over
    // objects that are not dictionaries.
    const std::string links =
        Shell("qpdf --json --json-key=qpdf " + Quoted(pdf) +
              R"jq( | jq -r '.qpdf[1] | to_entries[] | .value.value | select(."/Subtype"? == "/Link")
              | [(."/A"."/URI" // ."/Dest"[0])] + (."/Rect" | map(tostring)) | join(" ")')jq");
    const std::vector<std::string> pages =
        Tokens(Shell("qpdf --json --json-key=pages " + Quoted(pdf) + " | jq -r '.pages[].object'"));
    const std::vector<PdfSheet> sheets = PlanPdfSheets(PlacedPageWidth, PlacedPageHeight, 595, 842, true);
    // Also makes sure the indexing by sheet below stays within the tokens.
    ASSERT_EQ(pages.size() / 3, sheets.size());
    // "11 0 R" comes as three tokens; the far place's row lands on a later sheet.
    const Landing far = Land(sheets, 2500);
    ASSERT_GT(far.Sheet, 1);
    // For sheet 2 this takes tokens 3 and 4, giving a reference such as "11 0 R" as the annotation
    // writes it.
    const std::string farPage = pages[3 * (far.Sheet - 1)] + " " + pages[3 * (far.Sheet - 1) + 1] + " R";
    struct Want {
        std::string Target;
        double Left;
        double Middle;  // from the sheet's top
    };
    const double scale = Land(sheets, 0).Scale;
    // The lines' middles are 100 + 10 and 140 + 10 pixels. Multiplying by the scale alone is
    // enough because the first strip is expected to start at the sheet's top left corner. The "u:"
    // is how qpdf's JSON marks a text string.
    const Want wanted[] = {{"u:" + server_.Url("/elsewhere?q=1"), 60 * scale, 110 * scale},
                           {farPage, 60 * scale, 150 * scale}};
    std::istringstream lines(links);
    std::string line;
    for (const Want& want : wanted) {
        ASSERT_TRUE(std::getline(lines, line)) << links;
        SCOPED_TRACE(line);
        // rfind from position 0 is a test for a prefix. The space after the target keeps a longer
        // address with the same beginning from passing.
        EXPECT_EQ(line.rfind(want.Target + " ", 0), 0u);
        std::istringstream rest(line.substr(want.Target.size()));
        double left = 0, bottom = 0, right = 0, top = 0;
        rest >> left >> bottom >> right >> top;
        EXPECT_NEAR(left, want.Left, 2);
        // The rectangle counts from the sheet's bottom: edges at 755 and 765 have their middle at
        // 760, which is 842 - 760 = 82 points from the top.
        EXPECT_NEAR(842 - (bottom + top) / 2, want.Middle, 2);
    }
    EXPECT_FALSE(std::getline(lines, line)) << "one link too many: " << line;
}

TEST_F(GrabPdfText, AListGivesEachPageABookmarkWithItsHeadings) {
    const char* titles[] = {"First page", "Second page", "Third page"};
    std::string list;
    for (int i = 0; i < 3; ++i) {
        const std::string path = "/list" + std::to_string(i);
        // The number in the top heading differs from page to page, so headings filed under the
        // wrong page would show in the outline.
        server_.AddPage(path, std::string("<!DOCTYPE html><title>") + titles[i] + "</title><h1>Top " +
                                  std::to_string(i) +
                                  "</h1><p>text</p><h2>Under</h2><h3>Deeper</h3><h2>Next</h2>");
        list += server_.Url(path) + "\n";
    }
    { std::ofstream(dir_ / "list.txt") << list; }
    const fs::path pdf = Grab("list.pdf", {"--list", (dir_ / "list.txt").string()});
    // Writes the outline as nested text, each title followed by its children in brackets, so one
    // comparison covers titles, order and depth. The raw string needs its own delimiter because
    // the filter contains a bracket followed by a quote.
    const std::string outline =
        Shell("qpdf --json --json-key=outlines " + Quoted(pdf) +
              R"jq( | jq -r 'def entry: "\(.title)(" + ([.kids[] | entry] | join(",")) + ")";
                             [.outlines[] | entry] | join(",")')jq");
    EXPECT_EQ(outline,
              "First page(Top 0(Under(Deeper()),Next())),Second page(Top 1(Under(Deeper()),Next())),"
              "Third page(Top 2(Under(Deeper()),Next()))\n");
}

}  // namespace
}  // namespace quoralt
