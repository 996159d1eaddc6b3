/*
 * Takes pictures through capture sessions into real files in a temporary folder and examines the
 * results. A PDF page is prepared, which crops it and stamps the header, and then added between
 * OpenPdf and ClosePdf; the finished file is examined after the close. The checks run qpdf,
 * pngcheck and pdftotext as commands, so these tools must be installed. Fixed clocks keep times in
 * the output the same from run to run. Other tests cover file naming, error reports, and the page
 * text that travels with its picture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Error.h"
#include "output/CaptureSession.h"
#include "output/HeaderStamp.h"
#include "tests/output/SessionFakes.h"

namespace quoralt {
namespace {

using testing::FixedClock;
using testing::NearColour;
using testing::Quoted;
using testing::RunCommand;
using testing::TempFolder;
using testing::TopLeftColour;

RasterImage Filled(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    RasterImage image(width, height);
    // Fill takes blue first, while this helper takes red first; swapping them would turn the red
    // test pages blue.
    image.Fill(blue, green, red);
    return image;
}

int PageCount(const std::string& file) {
    // stoi skips the line end after the number and throws if qpdf printed none, so an unreadable
    // file fails the test.
    return std::stoi(RunCommand("qpdf --show-npages " + Quoted(file)).Output);
}

bool QpdfAccepts(const std::string& file) {
    // qpdf exits with 0 only if it has neither errors nor warnings, so a file it merely warns
    // about counts as refused.
    return RunCommand("qpdf --check " + Quoted(file) + " >/dev/null").ExitCode == 0;
}

// Adds a captured page to the session's document as Save does.
SavedPage AddPage(CaptureSession& session, const testing::FakeSettings& settings, const RasterImage& image) {
    const PageToSave page{image, std::nullopt, "http://127.0.0.1/", "Page", true};
    session.CheckFormatHolds(page, settings, OutputFormat::Pdf);
    const std::optional<RasterImage> prepared = session.Prepared(page, settings);
    // An empty result from Prepared means there is no changed picture, and the original goes into
    // the document.
    return session.AddToPdf(prepared ? *prepared : image, settings);
}

TEST(CaptureSession, TwoSessionsInOneProcessKeepTheirOwnDocumentsAndState) {
    TempFolder folder;
    FixedClock clock;
    testing::FakeSettings settings;
    CaptureSession red(clock);
    CaptureSession blue(clock);
    std::vector<SessionState> redSeen;
    std::vector<SessionState> blueSeen;
    // Each observer appends the state it is given to its own vector, so a notice from the wrong
    // session would show up in the comparison at the end.
    red.Observe([&](const SessionState& state) { redSeen.push_back(state); });
    blue.Observe([&](const SessionState& state) { blueSeen.push_back(state); });

    red.OpenPdf(folder.File("red.pdf"));
    blue.OpenPdf(folder.File("blue.pdf"));
    red.BeginList();
    // Interleaved, as two captures finishing in turn.
    EXPECT_EQ(AddPage(red, settings, Filled(40, 30, 255, 0, 0)).Describe(),
              folder.File("red.pdf") + ", page 1");
    EXPECT_EQ(AddPage(blue, settings, Filled(40, 30, 0, 0, 255)).Describe(),
              folder.File("blue.pdf") + ", page 1");
    EXPECT_EQ(AddPage(red, settings, Filled(40, 30, 255, 0, 0)).Describe(),
              folder.File("red.pdf") + ", page 2");
    red.RequestStop();

    // A stop is only a request: the list counts as running until EndList.
    EXPECT_TRUE(red.State().ListRunning);
    EXPECT_TRUE(red.State().StopRequested);
    EXPECT_FALSE(blue.State().ListRunning);
    EXPECT_FALSE(blue.State().StopRequested);
    EXPECT_EQ(red.Document().PageCount(), 2u);
    EXPECT_EQ(blue.Document().PageCount(), 1u);

    // Blue's observer must end up with exactly two entries, one from its opening and one from this
    // close. Adding a page in between reports no change of state.
    blue.ClosePdf();
    EXPECT_TRUE(red.State().PdfOpen);
    EXPECT_FALSE(blue.State().PdfOpen);
    red.EndList();
    red.ClosePdf();

    // Each observer heard only its own session.
    EXPECT_EQ(blueSeen,
              (std::vector<SessionState>{{true, false, false, false}, {false, false, false, false}}));
    // Guards back(), which is undefined on an empty vector. The last state still has one flag set,
    // so red does not end in the all-clear state that blue ends in.
    ASSERT_FALSE(redSeen.empty());
    EXPECT_EQ(redSeen.back(), (SessionState{false, false, false, true}));

    EXPECT_TRUE(QpdfAccepts(folder.File("red.pdf")));
    EXPECT_TRUE(QpdfAccepts(folder.File("blue.pdf")));
    EXPECT_EQ(PageCount(folder.File("red.pdf")), 2);
    EXPECT_EQ(PageCount(folder.File("blue.pdf")), 1);
    // Red's second page was added after blue's first, so its colour shows that the interleaved
    // calls did not mix the documents.
    EXPECT_TRUE(NearColour(TopLeftColour(folder.File("red.pdf"), 2), 255, 0, 0));
    EXPECT_TRUE(NearColour(TopLeftColour(folder.File("blue.pdf"), 1), 0, 0, 255));
}

TEST(CaptureSession, ALongPageOnSheetsNamesEverySheetItTook) {
    TempFolder folder;
    FixedClock clock;
    testing::FakeSettings settings;
    settings.PaperSize = 2;  // A4
    // Lets a picture longer than one sheet run on over further sheets, which is what makes the
    // second page below take several.
    settings.ContinueLong = true;
    CaptureSession session(clock);
    session.OpenPdf(folder.File("long.pdf"));
    EXPECT_EQ(AddPage(session, settings, Filled(100, 100, 0, 255, 0)).Describe(),
              folder.File("long.pdf") + ", page 1");
    // About four and a half sheets of A4 at the width fit.
    const SavedPage saved = AddPage(session, settings, Filled(100, 640, 255, 0, 0));
    // Sheets are numbered through the document, and the square page before took sheet 1. The exact
    // end is left open: if the picture took five sheets, the text would read "pages 2-6" and the
    // file would have to hold 6 pages.
    EXPECT_EQ(saved.FirstSheet, 2u);
    EXPECT_GT(saved.LastSheet, saved.FirstSheet);
    EXPECT_EQ(saved.Describe(), folder.File("long.pdf") + ", pages 2-" + std::to_string(saved.LastSheet));
    session.ClosePdf();
    EXPECT_TRUE(QpdfAccepts(folder.File("long.pdf")));
    EXPECT_EQ(PageCount(folder.File("long.pdf")), static_cast<int>(saved.LastSheet));
}

TEST(CaptureSession, AFailedWriteKeepsItsKindAndPath) {
    TempFolder folder;
    FixedClock clock;
    testing::FakeSettings settings;
    CaptureSession session(clock);
    // The folder "missing" is not created beforehand, so opening the file for writing must fail.
    const std::string name = folder.File("missing/page.png");
    try {
        session.WriteFile(Filled(4, 4, 1, 2, 3), settings, OutputFormat::Png, name);
        FAIL() << "written into a folder that does not exist";
    } catch (const Error& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::FileAccess) << ErrorKindName(error.Kind());
        // Looks for the path anywhere in the text, so the rest of the wording is free to change.
        EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
    // A failed write leaves nothing behind, neither a partial file nor the absent folder.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}

// A name the user gave replaces its file, as asked; a name the program chose gives way
// to the next free one and says which it took.
TEST(CaptureSession, OnlyAUsersNameReplacesAFile) {
    TempFolder folder;
    FixedClock clock;
    testing::FakeSettings settings;
    CaptureSession session(clock);
    const std::string name = folder.File("page.png");
    session.WriteFile(Filled(4, 4, 1, 2, 3), settings, OutputFormat::Png, name);
    // Kept to tell the files apart later: the next pictures differ in size and colour, so
    // replacing this file would change its bytes.
    const std::string first = testing::ReadWholeFile(name);
    const SavedPage chosen = session.WriteFile(Filled(6, 6, 9, 9, 9), settings, OutputFormat::Png, name,
                                               nullptr, nullptr, FileNaming::ByProgram);
    // The number goes before the extension and starts at 2, the existing file counting as the
    // first.
    EXPECT_EQ(chosen.FileName, folder.File("page (2).png"));
    EXPECT_EQ(testing::ReadWholeFile(name), first);
    // Without the naming argument the call treats the name as the user's and replaces the file.
    const SavedPage given = session.WriteFile(Filled(6, 6, 9, 9, 9), settings, OutputFormat::Png, name);
    EXPECT_EQ(given.FileName, name);
    EXPECT_NE(testing::ReadWholeFile(name), first);
}

// PNG files name their page, the time and the program; the other formats' bytes
// stay as they were.
TEST(CaptureSession, APngFileNamesItsPageTimeAndProgram) {
    TempFolder folder;
    FixedClock clock;
    testing::FakeSettings settings;
    CaptureSession session(clock);
    const RasterImage image = Filled(4, 4, 1, 2, 3);
    const PageToSave page{image, std::nullopt, "https://example.org/page", "Grüße", true};
    session.WriteFile(image, settings, OutputFormat::Png, folder.File("page.png"), nullptr, &page);
    const std::string listed = RunCommand("pngcheck -t " + Quoted(folder.File("page.png"))).Output;
    // The title is expected in Latin-1, the encoding of PNG text chunks, so ü is the byte FC and ß
    // is DF; the literal is split because the following e is a hex digit. The time is compared up
    // to the space before its zone, and the program's version up to "1.", so neither the machine's
    // zone nor a new minor version breaks the test.
    for (const std::string field :
         {"Title:\n    Gr\xFC\xDF"
          "e\n",
          "Source:\n    https://example.org/page\n", "Creation Time:\n    Tue, 21 Jul 2009 14:05:09 ",
          "Software:\n    Quoralt 1."}) {
        EXPECT_NE(listed.find(field), std::string::npos) << field << " in\n" << listed;
    }
    for (const OutputFormat format : {OutputFormat::Jpg, OutputFormat::Bmp, OutputFormat::Gif}) {
        const std::string plain = folder.File("plain" + std::to_string(static_cast<int>(format)));
        const std::string described = plain + "-described";
        session.WriteFile(image, settings, format, plain);
        session.WriteFile(image, settings, format, described, nullptr, &page);
        // Only the second file was written with the page's details, so equal bytes mean these
        // formats carry none of them.
        EXPECT_EQ(testing::ReadWholeFile(plain), testing::ReadWholeFile(described));
    }
}

}  // namespace
}  // namespace quoralt

namespace quoralt {
namespace {

// Save crops and stamps the text with the picture: the header's own words come first
// on its line, the page's follow where the crop and the line moved them.
TEST(CaptureSession, ThePagesTextIsPreparedWithItsPicture) {
    FixedClock clock;
    testing::FakeSettings settings;
    settings.HeaderText = "[title] on the line";
    CaptureSession session(clock);
    const RasterImage image = Filled(300, 100, 255, 255, 255);
    PageText text;
    text.Title = "Page";
    text.Words = {{"inside", {60, 30, 20, 10}, false}, {"outside", {0, 0, 10, 10}, false}};
    text.Headings = {{1, "Kept", 25}};
    // The crop starts at column 50, row 20 and ends at row 80. "inside" therefore moves from 60,
    // 30 to 10, 10, while "outside", which ends at column 10, falls away.
    const PageToSave page{image, PixelRect{250, 80, 50, 20}, "http://127.0.0.1/", "Page", true, &text};

    PageText placed;
    const std::optional<RasterImage> prepared = session.Prepared(page, settings, &placed);
    ASSERT_TRUE(prepared.has_value());
    // The crop leaves 60 rows, so any height beyond that is the header line.
    const int line = prepared->Height() - 60;
    ASSERT_GT(line, 0);
    std::vector<std::string> words;
    double lastRight = 0;
    for (const PageWord& word : placed.Words) {
        words.push_back(word.Text);
        // The line is known to have some height and the page's words are moved down by it, so a
        // top of 0 marks a header word.
        if (word.Box.Top == 0) {
            // On the header line, left to right, within the picture.
            EXPECT_EQ(word.Box.Height, line) << word.Text;
            EXPECT_GE(word.Box.Left, lastRight) << word.Text;
            EXPECT_LE(word.Box.Left + word.Box.Width, prepared->Width()) << word.Text;
            lastRight = word.Box.Left + word.Box.Width;
        }
    }
    // [title] was replaced by "Page" before the header was split into words, and the one page word
    // left follows them.
    EXPECT_EQ(words, (std::vector<std::string>{"Page", "on", "the", "line", "inside"}));
    EXPECT_EQ(placed.Words.back().Box, (TextBox{10, 10.0 + line, 20, 10}));
    ASSERT_EQ(placed.Headings.size(), 1u);
    // The heading stood at row 25: 25 - 20 for the crop gives 5, plus the header line.
    EXPECT_EQ(placed.Headings[0].Row, 5.0 + line);

    // Without text the same call leaves the text alone and gives the same picture.
    PageText untouched;
    untouched.Title = "as it was";
    const PageToSave bare{image, PixelRect{250, 80, 50, 20}, "http://127.0.0.1/", "Page", true};
    // The page has no text attached, so the output argument must keep its old content instead of
    // being cleared.
    const std::optional<RasterImage> same = session.Prepared(bare, settings, &untouched);
    EXPECT_EQ(untouched.Title, "as it was");
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(same->Height(), prepared->Height());
}

// A header too long for a narrow picture keeps the words that begin on it.
TEST(HeaderWords, EndAtThePicturesEdge) {
    const HeaderFont font{"DejaVu Sans", 12, RgbColour(0, 0, 0), RgbColour(255, 255, 255)};
    // Wide enough for the whole header, giving the natural position of each word.
    const std::vector<PageWord> all = HeaderWords("one two three four five six", font, 10000);
    ASSERT_EQ(all.size(), 6u);
    // The middle of "three": that word begins before the edge and stays, with its box shortened to
    // fit, while "four" begins beyond it and is dropped.
    const double cut = all[2].Box.Left + all[2].Box.Width / 2;
    const std::vector<PageWord> some =
        HeaderWords("one two three four five six", font, static_cast<int>(cut));
    // An assertion, as the next lines index the third word.
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(some[2].Text, "three");
    EXPECT_LE(some[2].Box.Left + some[2].Box.Width, cut);
    EXPECT_TRUE(HeaderWords("", font, 100).empty());
}

}  // namespace
}  // namespace quoralt

namespace quoralt {
namespace {

// Gives the PDF writer a time that stands still, so that documents made one after another can be
// equal byte for byte.
class StillPdfClock : public Clock {
public:
    LocalDateTime Now() const override { return {2024, 5, 6, 7, 8, 9}; }
};

// With "Searchable PDF" off the document is byte for byte the one without text, and
// with it on the text is in it.
TEST(CaptureSession, TheSwitchDecidesWhetherThePdfCarriesText) {
    TempFolder folder;
    FixedClock clock;
    PageText text;
    text.Title = "Words";
    text.Words = {{"Searchable", {10, 10, 80, 12}, false}};
    const RasterImage image = Filled(200, 100, 255, 255, 255);
    struct Case {
        const char* Name;
        bool Switch;
        const PageText* Text;
    };
    // The order matters, since the comparisons below use it as an index: 0 has no text to carry, 1
    // has text with the switch off, 2 has text with the switch on.
    const Case cases[] = {{"none", true, nullptr}, {"off", false, &text}, {"on", true, &text}};
    std::vector<std::string> bytes;
    for (const Case& c : cases) {
        testing::FakeSettings settings;
        settings.PdfTextOn = c.Switch;
        // Settings and session are new for each case, so nothing from an earlier document can
        // affect the bytes of the next.
        CaptureSession session(clock, PdfDocumentSeams{{}, std::make_shared<StillPdfClock>()});
        const std::string file = folder.File(std::string(c.Name) + ".pdf");
        session.OpenPdf(file);
        session.AddToPdf(image, settings, c.Text);
        session.ClosePdf();
        EXPECT_TRUE(QpdfAccepts(file)) << c.Name;
        bytes.push_back(testing::ReadWholeFile(file));
    }
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both whole files on a failure.
    EXPECT_TRUE(bytes[0] == bytes[1]) << "the switch off leaves today's bytes";
    EXPECT_FALSE(bytes[0] == bytes[2]);
    // Different bytes alone would not prove there is text; pdftotext, writing to standard output
    // because of the "-", must find the word itself.
    EXPECT_NE(RunCommand("pdftotext " + Quoted(folder.File("on.pdf")) + " -").Output.find("Searchable"),
              std::string::npos);
}

}  // namespace
}  // namespace quoralt
