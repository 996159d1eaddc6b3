/*
 * Checks how saved captures are named and what a click on Save then writes. The first tests call
 * the naming, time and paper size functions directly. The rest drive the save command through a
 * rig with a temporary folder, a fake window, queued dialog answers and a recorded log, then look
 * at the files, the log lines, the settings and the window's image. A save changes that shared
 * state: the image may be cropped or get a header strip, and the path setting may gain its
 * separator, so later saves in a test start from the result of earlier ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/commands/CaptureOutput.h"
#include "base/Error.h"
#include "image/readers/ImageReaders.h"
#include "output/OutputNames.h"
#include "tests/commands/OutputFakes.h"
#include "writers/pdf/PdfPaper.h"

namespace quoralt {
namespace {

using namespace quoralt::testing;

// Each forbidden character becomes one underscore, so the length stays the same. Spaces, tabs,
// brackets and letters outside ASCII are kept.
TEST(FileNameParts, TitleCharactersThatNoFileNameTakesBecomeUnderscores) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/b: c?", "a_b_ c_"},
        {"\"*+,/:<>?\\|", "___________"},
        {"", ""},
        {"Grüße – 日本 (1) & more.", "Grüße – 日本 (1) & more."},
        {"tab\there", "tab\there"},
    };
    for (const auto& [title, expected] : cases) {
        EXPECT_EQ(TitleForFileName(title), expected) << title;
    }
}

TEST(FileNameParts, AutomaticNames) {
    const LocalDateTime time{2009, 7, 21, 14, 5, 9};
    // The folder is put in front as it is given, so it must already end in a separator. The
    // underscore after the stamp stays even when the title is empty, while the PDF name has
    // neither title nor underscore.
    EXPECT_EQ(AutomaticFileName("/out/", time, "a/b: c?", "jpg"), "/out/QOR_09-07-21_14-05-09_a_b_ c_.jpg");
    EXPECT_EQ(AutomaticFileName("", time, "", "gif"), "QOR_09-07-21_14-05-09_.gif");
    EXPECT_EQ(AutomaticPdfFileName("/out/", time), "/out/QOR_09-07-21_14-05-09.pdf");
    EXPECT_EQ(FileNameStamp({2000, 1, 2, 3, 4, 5}), "00-01-02_03-04-05");
}

// English names whatever the locale, and the offset the zone had on that date.
TEST(FileNameParts, Rfc1123TimeCarriesTheZoneOffsetOfItsDate) {
    struct Case {
        const char* Zone;
        LocalDateTime Time;
        const char* Expected;
    };
    // In a POSIX zone string the sign counts westwards, the reverse of the printed offset: CET-1
    // gives +0100 and NST+3:30 gives -0330. The M rules run summer time from the last Sunday of
    // March to the last Sunday of October, so July gets +0200 and January +0100.
    const Case cases[] = {
        {"UTC0", {2009, 7, 21, 14, 5, 9}, "Tue, 21 Jul 2009 14:05:09 +0000"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2009, 7, 21, 14, 5, 9}, "Tue, 21 Jul 2009 14:05:09 +0200"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {2024, 1, 1, 0, 0, 0}, "Mon, 01 Jan 2024 00:00:00 +0100"},
        {"NST+3:30", {2000, 2, 29, 23, 59, 59}, "Tue, 29 Feb 2000 23:59:59 -0330"},
    };
    const char* saved = std::getenv("TZ");
    // Copied because the setenv calls below may overwrite or free the text that getenv pointed to.
    const std::string before = saved != nullptr ? saved : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Zone);
        ::setenv("TZ", c.Zone, 1);
        ::tzset();
        EXPECT_EQ(Rfc1123Time(c.Time), c.Expected);
    }
    // A variable that was not set is removed again rather than left empty, and tzset makes the C
    // library take up the change for the tests that follow in this process.
    if (saved != nullptr) {
        ::setenv("TZ", before.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(FileNameParts, TakenNamesGetANumberBeforeTheExtension) {
    TempFolder folder;
    const std::string name = folder.File("QOR_x.jpg");
    // Asking for a name does not create the file, so the test writes it each time before asking
    // again. Numbering starts at 2, the unnumbered file being the first.
    EXPECT_EQ(FreeFileName(name), name);
    WriteWholeFile(name, "1");
    EXPECT_EQ(FreeFileName(name), folder.File("QOR_x (2).jpg"));
    WriteWholeFile(folder.File("QOR_x (2).jpg"), "2");
    EXPECT_EQ(FreeFileName(name), folder.File("QOR_x (3).jpg"));

    // The dot in the folder's name must not be taken for the start of an extension; otherwise the
    // number would land inside the folder's name.
    std::filesystem::create_directory(folder.File("dir.d"));
    WriteWholeFile(folder.File("dir.d/noext"), "");
    EXPECT_EQ(FreeFileName(folder.File("dir.d/noext")), folder.File("dir.d/noext (2)"));
}

TEST(PaperSizes, TheListEntriesInPoints) {
    // Entry 0 takes the size of the capture itself, and so do numbers outside the list, here -1
    // and 7.
    const std::pair<int, PaperSize> cases[] = {
        {0, {300, 2000}},  {1, {842, 1190}}, {2, {595, 842}},
        {3, {421, 595}},   {4, {298, 421}},  // A6 is a sheet of its own
        {-1, {300, 2000}}, {7, {300, 2000}},
    };
    for (const auto& [entry, size] : cases) {
        EXPECT_EQ(PaperSizeForEntry(entry, 300, 2000), size) << entry;
    }
    // A capture at twice the pixels keeps its size in points; sheets stay sheets.
    EXPECT_EQ(PaperSizeForEntry(0, 600, 4000, 2), (PaperSize{300, 2000}));
    // Halves go up: 601 / 2 = 300.5 gives 301, and 1 / 2 gives 1, so a tiny capture does not end
    // with a side of zero.
    EXPECT_EQ(PaperSizeForEntry(0, 601, 1, 2), (PaperSize{301, 1}));
    EXPECT_EQ(PaperSizeForEntry(2, 600, 4000, 2), (PaperSize{595, 842}));
}

class SingleFileSave : public ::testing::Test, protected OutputRig {
protected:
    SingleFileSave() {
        settings.Format = OutputFormat::Jpg;
        settings.PathText = folder.Path();  // no final separator
        window.Image = PatternImage(40, 30);
        window.Title = "a/b: c?";
    }

    // The title must be passed in its file name form, as a_b_ c_ and not a/b: c?. The fixed stamp
    // relies on the rig's clock standing at 14:05:09 on 21 July 2009.
    std::string Stamped(const std::string& title, const std::string& extension) const {
        return folder.Path() + "/QOR_09-07-21_14-05-09_" + title + "." + extension;
    }
};

TEST_F(SingleFileSave, AutomaticNameInThePathWhoseSettingGetsItsSeparator) {
    output.OnSaveClicked();
    const std::string name = Stamped("a_b_ c_", "jpg");
    EXPECT_EQ(settings.PathText, folder.Path() + "/");
    ASSERT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(log.Lines, std::vector<std::string>{"File " + name + " saved..."});
    // djpeg writes a colour picture as P6 and a grey one as P5, so these two bytes show that the
    // file decodes and has kept its colour.
    const CommandResult decoded = RunCommand("djpeg -pnm " + Quoted(name) + " | head -c 2");
    EXPECT_EQ(decoded.Output, "P6");
    EXPECT_TRUE(window.Enabled.at(Command::Save));  // the same page can be saved again
}

TEST_F(SingleFileSave, EmptyTitleEndsInTheStampAndAnUnderscore) {
    window.Title = "";
    settings.Format = OutputFormat::Gif;
    output.OnSaveClicked();
    const std::string name = Stamped("", "gif");
    EXPECT_EQ(ReadWholeFile(name).substr(0, 6), "GIF89a");
    EXPECT_FALSE(session.WriterParams().GifInterlaced);
}

TEST_F(SingleFileSave, TwoSavesInOneSecondGiveTwoFiles) {
    settings.HeaderText = "[title]";
    output.OnSaveClicked();
    output.OnSaveClicked();
    const std::string first = Stamped("a_b_ c_", "jpg");
    const std::string second = Stamped("a_b_ c_ (2)", "jpg");
    // The numbered name comes first in the list because a space sorts before a dot.
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"QOR_09-07-21_14-05-09_a_b_ c_ (2).jpg",
                                                        "QOR_09-07-21_14-05-09_a_b_ c_.jpg"}));
    EXPECT_EQ(log.Lines,
              (std::vector<std::string>{"File " + first + " saved...", "File " + second + " saved..."}));
    // Same page, same image: the second file has no second strip.
    for (const std::string& name : {first, second}) {
        // The second line of the decoder's output holds width and height. Both files are held
        // against the image after the second save, so a strip added by that save would make the
        // first file too short.
        const CommandResult size = RunCommand("djpeg -pnm " + Quoted(name) + " | head -c 20 | sed -n 2p");
        EXPECT_EQ(size.Output,
                  std::to_string(window.Image.Width()) + " " + std::to_string(window.Image.Height()) + "\n");
    }
}

TEST_F(SingleFileSave, QualityGoesToTheJpegAndBitmapsAreWrittenToo) {
    settings.QualityValue = 33;
    output.OnSaveClicked();
    EXPECT_EQ(session.WriterParams().JpegQuality, 33);

    settings.Format = OutputFormat::Bmp;
    output.OnSaveClicked();
    // The name carries no number, since the earlier JPEG differs in its extension and so does not
    // take this name.
    EXPECT_EQ(ReadWholeFile(Stamped("a_b_ c_", "bmp")).substr(0, 2), "BM");
}

// The selection and the header apply as for the other formats; the file holds exactly
// the page the preview shows afterwards, as netpbm's decoder reads it.
TEST_F(SingleFileSave, PngHoldsExactlyThePageAsSaved) {
    settings.Format = OutputFormat::Png;
    settings.HeaderText = "[title]";
    // The rectangle is left, top, right, bottom with the last two outside it: 30 - 2 = 28 columns
    // and 25 - 3 = 22 rows.
    window.Selection = PixelRect{2, 3, 30, 25};
    output.OnSaveClicked();
    const std::string name = Stamped("a_b_ c_", "png");
    EXPECT_EQ(log.Lines, std::vector<std::string>{"File " + name + " saved..."});
    EXPECT_EQ(window.Image.Width(), 28);
    EXPECT_GT(window.Image.Height(), 22);  // the header strip is above the selection
    const std::string decoded = folder.Path() + "/decoded.ppm";
    ASSERT_EQ(RunCommand("pngtopnm " + Quoted(name) + " > " + Quoted(decoded)).ExitCode, 0);
    // PNG loses nothing, so the images must be equal pixel for pixel, which could not be asked of
    // a JPEG.
    EXPECT_TRUE(ReadImageFile(decoded) == window.Image);
}

TEST_F(SingleFileSave, NoFormatChosenWritesAndLogsNothing) {
    settings.Format = OutputFormat::None;
    window.Selection = PixelRect{0, 0, 10, 10};
    output.OnSaveClicked();
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_EQ(window.Image.Width(), 10);                // cropped all the same
    EXPECT_EQ(settings.PathText, folder.Path() + "/");  // and the separator added
}

struct DialogCase {
    OutputFormat Format;
    const char* FilterName;
    const char* Pattern;
    const char* Extension;
};

TEST_F(SingleFileSave, DialogShowsTheFormatsFilterAndCancelWritesNothing) {
    settings.Automatic = false;
    const DialogCase cases[] = {
        {OutputFormat::Jpg, "Jpeg files (*.jpg)", "*.jpg", "jpg"},
        {OutputFormat::Bmp, "Bitmap files (*.bmp)", "*.bmp", "bmp"},
        {OutputFormat::Gif, "GIF files (*.gif)", "*.gif", "gif"},
    };
    for (const DialogCase& c : cases) {
        settings.Format = c.Format;
        // An empty answer stands for Cancel. One is queued for each click.
        prompts.FileAnswers.push_back(std::nullopt);
        output.OnSaveClicked();
        ASSERT_FALSE(prompts.FileDialogs.empty());
        const FileDialogOptions& shown = prompts.FileDialogs.back();
        EXPECT_EQ(shown.Title, "Please select a filename...");
        EXPECT_EQ(shown.InitialFolder, folder.Path());
        ASSERT_EQ(shown.Filters.size(), 1u);
        EXPECT_EQ(shown.Filters[0].Name, c.FilterName);
        EXPECT_EQ(shown.Filters[0].Patterns, std::vector<std::string>{c.Pattern});
        EXPECT_EQ(shown.DefaultExtension, c.Extension);
    }
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_EQ(settings.PathText, folder.Path());  // the dialog path leaves the setting alone

    // Without a format the dialog is still shown, but with no filter or extension, and the name it
    // returns leads to no file.
    settings.Format = OutputFormat::None;
    prompts.FileAnswers.push_back(folder.File("ignored"));
    output.OnSaveClicked();
    EXPECT_TRUE(prompts.FileDialogs.back().Filters.empty());
    EXPECT_EQ(prompts.FileDialogs.back().DefaultExtension, "");
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(SingleFileSave, DialogNameIsUsedAsGiven) {
    settings.Automatic = false;
    prompts.FileAnswers.push_back(folder.File("chosen.jpg"));
    output.OnSaveClicked();
    EXPECT_TRUE(std::filesystem::exists(folder.File("chosen.jpg")));
    EXPECT_EQ(log.Lines, std::vector<std::string>{"File " + folder.File("chosen.jpg") + " saved..."});
}

TEST_F(SingleFileSave, FileThatCannotBeCreatedFailsWithoutALogLine) {
    // The folder does not exist and saving does not create it, so opening the file fails with the
    // system's own message after the name.
    settings.PathText = folder.File("missing");
    window.Selection = PixelRect{0, 0, 20, 20};
    try {
        output.OnSaveClicked();
        // FAIL returns from the test and throws nothing, so the catch below cannot mistake it for
        // the expected error.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file \"" + folder.File("missing") +
                                                 "/QOR_09-07-21_14-05-09_a_b_ c_.jpg" +
                                                 "\". No such file or directory");
    }
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_EQ(window.Image.Width(), 20);  // the crop stays applied
}

TEST_F(SingleFileSave, AFullDiskIsAnErrorNotASave) {
    settings.Automatic = false;
    // On Linux this device opens normally but refuses written data for lack of space. The error
    // therefore comes from writing, not from creating, and must be noticed before the save is
    // logged.
    prompts.FileAnswers.push_back("/dev/full");
    try {
        output.OnSaveClicked();
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot write file \"/dev/full\". No space left on device");
    }
    EXPECT_TRUE(log.Lines.empty());
}

}  // namespace
}  // namespace quoralt
