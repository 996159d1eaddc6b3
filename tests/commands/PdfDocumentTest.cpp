/*
 * Drives the PDF commands of the output layer, from creating a document to leaving the program,
 * against fake surroundings but real files. A test queues the answers to coming questions, lets a
 * page complete, calls a click handler, and then checks the log, the session state and the enabled
 * commands. Pages stay in memory until the document is closed, so the contents of a file are
 * checked after a close. The finished files are read with qpdf and pdfinfo, which must be
 * installed where the tests run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/commands/CaptureOutput.h"
#include "base/Error.h"
#include "tests/commands/OutputFakes.h"
#include "writers/pdf/PdfProgramInformation.h"

namespace quoralt {
namespace {

using namespace quoralt::testing;

// Takes red first but hands the colour to Fill with blue first: Solid(40, 30, 255, 0, 0) calls
// Fill(0, 0, 255) and gives a red image.
RasterImage Solid(int width, int height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    RasterImage image(width, height);
    image.Fill(blue, green, red);
    return image;
}

// The keys of the document information dictionary, as qpdf reads them.
std::set<std::string> InformationKeys(const std::string& file) {
    // The trailer refers to the dictionary by object number, so two qpdf calls are needed: one to
    // find the number, one to show that object.
    const std::string trailer = RunCommand("qpdf --show-object=trailer " + Quoted(file)).Output;
    const std::size_t info = trailer.find("/Info ");
    if (info == std::string::npos) {
        return {};
    }
    // "/Info " is six characters long, so in "/Info 5 0 R" the number starts at info + 6 and ends
    // before the next space, which gives "5".
    const std::string number = trailer.substr(info + 6, trailer.find(' ', info + 6) - (info + 6));
    const std::string dictionary = RunCommand("qpdf --show-object=" + number + " " + Quoted(file)).Output;
    // Every value is a string: each key is the name before " (".
    std::set<std::string> keys;
    for (std::size_t at = dictionary.find(" ("); at != std::string::npos;
         at = dictionary.find(" (", at + 2)) {
        // The nearest slash before the value starts its key. In "/Title (Abc)" the value is found
        // at 6 and the slash at 0, so the key is the five characters from 1, "Title".
        const std::size_t slash = dictionary.rfind('/', at);
        if (slash != std::string::npos) {
            keys.insert(dictionary.substr(slash + 1, at - slash - 1));
        }
    }
    return keys;
}

// The options select what pdfinfo prints: "-f 1 -l 5" lists the size of each page from 1 to 5. The
// exit code is dropped, so a failed call shows up as text that the caller does not find.
std::string PdfInfo(const std::string& file, const std::string& options = "") {
    return RunCommand("pdfinfo " + options + " " + Quoted(file)).Output;
}

// Inherits the rig, so the tests can use settings, window, prompts and output by their bare names.
// GoogleTest builds a new fixture for each test, so no document, answer or log line carries over
// to the next.
class PdfDocumentCommands : public ::testing::Test, protected OutputRig {
protected:
    PdfDocumentCommands() {
        settings.Format = OutputFormat::Pdf;
        settings.PathText = folder.Path();
        // This title goes into the log, which is why the tests expect "Page Page has been added to
        // PDF file".
        window.Title = "Page";
    }

    // The clock is fixed, so the name is known before the document is created, and two documents
    // of one test ask for the same name.
    std::string AutomaticName() const { return folder.Path() + "/QOR_09-07-21_14-05-09.pdf"; }

    // A page completes: a new image, header pending, the commands by the availability rule.
    void PageCompletes(RasterImage image) {
        window.Image = std::move(image);
        window.Header = true;
        // Adding a page turns these two commands off in the fake window. Calling this before the
        // next save turns them on again while a document is open, and leaves them off when there
        // is none.
        window.Enabled[Command::Save] = session.State().PdfOpen;
        window.Enabled[Command::GrabFromList] = session.State().PdfOpen;
    }

    bool QpdfAccepts(const std::string& file) const {
        // qpdf exits with 0 only when it has neither errors nor warnings, so a file it merely
        // warns about counts as refused. Its report is dropped, but its error output stays visible
        // in the test log.
        return RunCommand("qpdf --check " + Quoted(file) + " >/dev/null").ExitCode == 0;
    }
};

TEST_F(PdfDocumentCommands, CreateOpensAnEmptyFileNamedAfterTheOpeningTime) {
    output.OnNewPdfClicked();
    const std::string name = AutomaticName();
    ASSERT_TRUE(output.Document().IsOpen());
    // The file is made at once, which claims the name, though nothing is written to it yet.
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
    // The fixture set the folder without a closing slash. Creating the document stores it back
    // with one.
    EXPECT_EQ(settings.PathText, folder.Path() + "/");
    EXPECT_EQ(log.Lines, std::vector<std::string>{"PDF file " + name + " has been created and is open"});
    EXPECT_TRUE(session.State().PdfOpen);
    EXPECT_TRUE(window.Enabled[Command::Save]);
    EXPECT_TRUE(window.Enabled[Command::GrabFromList]);
    EXPECT_TRUE(window.Enabled[Command::ClosePdf]);
    EXPECT_FALSE(window.Enabled[Command::NewPdf]);
    // The three texts are in the writer parameters as soon as the document is open, before a page
    // is added.
    EXPECT_EQ(session.WriterParams().PdfTitle, kPdfTitle);
    EXPECT_EQ(session.WriterParams().PdfCreator, "Orvessa Quoralt");
    EXPECT_EQ(session.WriterParams().PdfProducer, "Orvessa Quoralt v1.2");

    PageCompletes(Solid(40, 30, 255, 0, 0));
    output.OnSaveClicked();
    EXPECT_EQ(std::filesystem::file_size(name), 0u);  // pages stay in memory until Close
}

TEST_F(PdfDocumentCommands, PagesComeInSaveOrderEachWithItsOwnPaperSize) {
    output.OnNewPdfClicked();
    struct Page {
        RasterImage Image;
        int PaperEntry;
        const char* Size;
        int Red, Green, Blue;
    };
    // The paper entries are out of order, and the sizes and colours all differ, so a swapped page
    // or a paper size taken from another page fails the test. Entry 0 is the size of the image
    // itself, 50 x 20 pixels giving 50 x 20 points; entries 1 to 4 are A3 to A6.
    const Page pages[] = {
        {Solid(40, 30, 255, 0, 0), 2, "595 x 842", 255, 0, 0},
        {Solid(50, 20, 0, 255, 0), 0, "50 x 20", 0, 255, 0},
        {Solid(30, 60, 0, 0, 255), 1, "842 x 1190", 0, 0, 255},
        {Solid(70, 40, 255, 255, 0), 4, "298 x 421", 255, 255, 0},
        {Solid(20, 20, 0, 255, 255), 3, "421 x 595", 0, 255, 255},
    };
    for (const Page& page : pages) {
        PageCompletes(page.Image);
        // Set anew before each save, because the paper size must be fixed for a page when it is
        // added and not when the file is closed.
        settings.PaperSize = page.PaperEntry;
        output.OnSaveClicked();
        EXPECT_FALSE(window.Enabled[Command::Save]);
        EXPECT_FALSE(window.Enabled[Command::GrabFromList]);
        EXPECT_EQ(log.Lines.back(), "Page Page has been added to PDF file");
    }
    EXPECT_EQ(session.WriterParams().PdfCompression, PdfCompression::Jpeg);
    EXPECT_EQ(output.Document().PageCount(), 5u);

    // The answer has to be queued before the click, since the question comes up inside the
    // handler.
    prompts.YesNoAnswers.push_back(true);
    output.OnClosePdfClicked();
    const std::string name = AutomaticName();
    ASSERT_TRUE(QpdfAccepts(name));
    const std::string info = PdfInfo(name, "-f 1 -l 5");
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        // pdfinfo pads the page number to a fixed width, so these four spaces fit page numbers of
        // one digit.
        const std::string prefix = "Page    " + std::to_string(i + 1) + " size:  " + pages[i].Size + " pts";
        EXPECT_NE(info.find(prefix), std::string::npos) << prefix << "\n" << info;
        // Pages count from 1 while the loop counts from 0. The colours are compared with some
        // tolerance because the pages are stored as JPEG.
        EXPECT_TRUE(NearColour(TopLeftColour(name, static_cast<int>(i) + 1), pages[i].Red, pages[i].Green,
                               pages[i].Blue))
            << "page " << i + 1;
    }
}

// "Continue on further sheets" applies to sheets of paper only; the capture's own
// size always fits it.
TEST_F(PdfDocumentCommands, LongPagesContinueOnFurtherSheetsOfPaperOnly) {
    settings.ContinueLong = true;
    output.OnNewPdfClicked();
    settings.PaperSize = 2;  // A4: 595 px wide is one point per pixel, 842 rows a sheet
    PageCompletes(Solid(595, 2000, 255, 0, 0));
    output.OnSaveClicked();
    // 2000 rows at 842 a sheet take three sheets: 842, 842 and the remaining 316. PageCount counts
    // sheets, but the log has one line for the whole capture.
    EXPECT_EQ(output.Document().PageCount(), 3u);
    EXPECT_EQ(log.Lines.back(), "Page Page has been added to PDF file");
    // ContinueLong is still on here, yet the capture's own size gives one page of 595 x 2000
    // points, so the count goes from 3 to 4.
    settings.PaperSize = 0;
    PageCompletes(Solid(595, 2000, 0, 0, 255));
    output.OnSaveClicked();
    EXPECT_EQ(output.Document().PageCount(), 4u);

    prompts.YesNoAnswers.push_back(true);
    output.OnClosePdfClicked();
    const std::string name = AutomaticName();
    ASSERT_TRUE(QpdfAccepts(name));
    const std::string info = PdfInfo(name, "-f 1 -l 4");
    for (const char* size : {"Page    3 size:  595 x 842 pts", "Page    4 size:  595 x 2000 pts"}) {
        EXPECT_NE(info.find(size), std::string::npos) << size << "\n" << info;
    }
    // The third sheet holds the last 316 rows. They must start at its top edge, or this corner
    // would not be red.
    EXPECT_TRUE(NearColour(TopLeftColour(name, 3), 255, 0, 0));
}

TEST_F(PdfDocumentCommands, InformationHoldsOnlyTitleCreatorProducerAndDate) {
    output.OnNewPdfClicked();
    PageCompletes(Solid(10, 10, 1, 2, 3));
    output.OnSaveClicked();
    prompts.YesNoAnswers.push_back(true);
    output.OnClosePdfClicked();

    const std::string name = AutomaticName();
    // The whole set is compared, so an additional key fails the test just as an absent one does.
    EXPECT_EQ(InformationKeys(name), (std::set<std::string>{"Title", "Creator", "Producer", "CreationDate"}));
    const std::string info = PdfInfo(name);
    EXPECT_NE(info.find("Title:           Webpage snapshot by Orvessa Quoralt"), std::string::npos) << info;
    EXPECT_NE(info.find("Producer:        Orvessa Quoralt v1.2"), std::string::npos) << info;
}

TEST_F(PdfDocumentCommands, CloseAsksFirstThenSavesTheFile) {
    output.OnNewPdfClicked();
    // The first answer is No: the document must stay open and usable.
    prompts.YesNoAnswers.push_back(false);
    output.OnClosePdfClicked();
    EXPECT_EQ(prompts.Questions,
              std::vector<std::string>{"Do you really want to close the PDF file? \r\n"
                                       "You will not be able to add more pages to this file,\r\n"
                                       "but you can still create a new one."});
    EXPECT_TRUE(output.Document().IsOpen());
    EXPECT_TRUE(session.State().PdfOpen);
    // The one line is the message from creating the document, so a refused close logs nothing.
    EXPECT_EQ(log.Lines.size(), 1u);

    PageCompletes(Solid(30, 30, 0, 0, 255));
    output.OnSaveClicked();
    prompts.YesNoAnswers.push_back(true);
    output.OnClosePdfClicked();
    EXPECT_FALSE(output.Document().IsOpen());
    EXPECT_FALSE(session.State().PdfOpen);
    EXPECT_EQ(log.Lines.back(), "PDF file has been saved");
    EXPECT_FALSE(window.Enabled[Command::Save]);
    EXPECT_FALSE(window.Enabled[Command::GrabFromList]);
    EXPECT_FALSE(window.Enabled[Command::ClosePdf]);
    EXPECT_TRUE(window.Enabled[Command::NewPdf]);

    EXPECT_TRUE(QpdfAccepts(AutomaticName()));
    // The page was added after the refused close, so finding it here shows that the document went
    // on as before.
    EXPECT_EQ(RunCommand("qpdf --show-npages " + Quoted(AutomaticName())).Output, "1\n");
}

TEST_F(PdfDocumentCommands, LeavingTheProgramCompletesTheOpenDocumentWithoutAWord) {
    output.OnNewPdfClicked();
    PageCompletes(Solid(30, 30, 0, 0, 255));
    output.OnSaveClicked();
    // Drops the lines from creating and saving, so the check below speaks for the exit alone.
    log.Lines.clear();
    EXPECT_TRUE(output.ClosePdfAtExit());
    EXPECT_FALSE(output.Document().IsOpen());
    EXPECT_FALSE(session.State().PdfOpen);
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_TRUE(prompts.Silent());
    EXPECT_TRUE(QpdfAccepts(AutomaticName()));
    EXPECT_NE(PdfInfo(AutomaticName()).find("Pages:           1"), std::string::npos);
}

// The document's folder is gone by the time the program ends (a removed or unmounted
// folder; a read-only one behaves the same for a user, but not for root).
class LeavingWithAnUnwritableDocument : public PdfDocumentCommands {
protected:
    // Leaves each test with an open document of one page whose folder no longer exists. The folder
    // goes last, because creating the document needs it, and the empty file made at that moment
    // goes with it.
    LeavingWithAnUnwritableDocument() {
        settings.PathText = documentFolder;
        std::filesystem::create_directory(documentFolder);
        output.OnNewPdfClicked();
        PageCompletes(Solid(30, 30, 0, 0, 255));
        output.OnSaveClicked();
        // Kept so that the tests can look for this name in the question and later on the disk.
        opened = output.Document().FileName();
        std::filesystem::remove_all(documentFolder);
    }

    // Initialized before the constructor body runs and after the base class, so folder is ready
    // here and the body can use the path.
    const std::string documentFolder = folder.File("gone");
    std::string opened;
};

TEST_F(LeavingWithAnUnwritableDocument, TheUserSavesItElsewhere) {
    const std::string elsewhere = folder.File("kept.pdf");
    // The Yes accepts the offer to save under another name, and the file answer then supplies that
    // name.
    prompts.YesNoAnswers = {true};
    prompts.FileAnswers = {elsewhere};
    EXPECT_TRUE(output.ClosePdfAtExit());

    ASSERT_EQ(prompts.Questions.size(), 1u);
    EXPECT_NE(prompts.Questions[0].find("Cannot create file"), std::string::npos) << prompts.Questions[0];
    EXPECT_NE(prompts.Questions[0].find(opened), std::string::npos) << prompts.Questions[0];
    EXPECT_NE(prompts.Questions[0].find("save the PDF file under another name"), std::string::npos);
    EXPECT_FALSE(session.State().PdfOpen);
    EXPECT_TRUE(QpdfAccepts(elsewhere));
    EXPECT_NE(PdfInfo(elsewhere).find("Pages:           1"), std::string::npos);
}

TEST_F(LeavingWithAnUnwritableDocument, KeepingTheWindowOpenKeepsThePages) {
    // Not elsewhere, and not without the file: the window stays and nothing is lost.
    prompts.YesNoAnswers = {false, false};
    EXPECT_FALSE(output.ClosePdfAtExit());
    ASSERT_EQ(prompts.Questions.size(), 2u);
    EXPECT_EQ(prompts.Questions[1], "Exit without the PDF file? Its 1 page will be lost.");
    EXPECT_TRUE(session.State().PdfOpen);
    EXPECT_EQ(output.Document().PageCount(), 1u);

    // The folder is back: the next try writes the document under its own name.
    std::filesystem::create_directory(documentFolder);
    // The two answers are used up and the old questions are cleared, so the second try must
    // succeed without asking.
    prompts.Questions.clear();
    EXPECT_TRUE(output.ClosePdfAtExit());
    EXPECT_TRUE(prompts.Questions.empty());
    EXPECT_TRUE(QpdfAccepts(opened));
}

TEST_F(LeavingWithAnUnwritableDocument, TheUserMayDoWithoutIt) {
    // No to another name, then Yes to leaving without the file. The result is true, so the program
    // may end although the page is lost.
    prompts.YesNoAnswers = {false, true};
    EXPECT_TRUE(output.ClosePdfAtExit());
    EXPECT_FALSE(session.State().PdfOpen);
    EXPECT_FALSE(output.Document().IsOpen());
    // The removed folder has not been made again and no other file was written in its place.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{});
}

TEST_F(PdfDocumentCommands, ADocumentGivenUpLeavesNoEmptyFile) {
    output.OnNewPdfClicked();
    ASSERT_TRUE(std::filesystem::exists(AutomaticName()));
    // Giving up a document has to remove the file that was created empty when it was opened;
    // closing would have completed it instead.
    session.DiscardPdf();
    EXPECT_FALSE(std::filesystem::exists(AutomaticName()));
    EXPECT_FALSE(session.State().PdfOpen);
}

TEST_F(PdfDocumentCommands, SaveWithNoDocumentOpenOnlyTellsTheUser) {
    window.Image = Solid(30, 30, 9, 9, 9);
    // The selection and the header text are there to expose a save that works on the image too
    // early: a crop would make it 10 pixels wide, and a stamp would clear the pending header.
    window.Selection = PixelRect{0, 0, 10, 10};
    settings.HeaderText = "[title]";
    output.OnSaveClicked();
    EXPECT_EQ(prompts.Notices, std::vector<std::string>{"No PDF file is open. Create a new PDF file first."});
    EXPECT_EQ(window.Image.Width(), 30);  // neither cropped nor stamped
    EXPECT_TRUE(window.Header);
    EXPECT_TRUE(folder.Names().empty());
    EXPECT_TRUE(log.Lines.empty());
}

TEST_F(PdfDocumentCommands, SaveBeforeAnyCaptureEndsWithoutHarm) {
    output.OnNewPdfClicked();
    log.Lines.clear();
    settings.HeaderText = "[title]";
    output.OnSaveClicked();  // the preview is still empty
    EXPECT_EQ(output.Document().PageCount(), 0u);
    EXPECT_TRUE(log.Lines.empty());
    // Save stays enabled because no PdfPageAdded was reported, and the header stays pending for
    // the first real page.
    EXPECT_TRUE(window.Enabled[Command::Save]);
    EXPECT_TRUE(window.Header);
}

TEST_F(PdfDocumentCommands, DialogNamesAndTwoDocumentsInOneSecond) {
    settings.Automatic = false;
    // An empty answer is a cancelled dialog, after which no document is open and nothing is
    // logged.
    prompts.FileAnswers.push_back(std::nullopt);
    output.OnNewPdfClicked();
    ASSERT_EQ(prompts.FileDialogs.size(), 1u);
    EXPECT_EQ(prompts.FileDialogs[0].Title, "Please select a filename...");
    ASSERT_EQ(prompts.FileDialogs[0].Filters.size(), 1u);
    EXPECT_EQ(prompts.FileDialogs[0].Filters[0].Name, "PDF files (*.pdf)");
    EXPECT_EQ(prompts.FileDialogs[0].Filters[0].Patterns, std::vector<std::string>{"*.PDF"});
    EXPECT_EQ(prompts.FileDialogs[0].DefaultExtension, "PDF");
    EXPECT_FALSE(output.Document().IsOpen());
    EXPECT_TRUE(log.Lines.empty());

    settings.Automatic = true;
    prompts.YesNoAnswers = {true, true};
    // The clock does not move between the rounds, so both documents ask for the same name and the
    // second one gets " (2)" instead of replacing the first.
    for (int document = 0; document < 2; ++document) {
        output.OnNewPdfClicked();
        PageCompletes(Solid(30, 30, 0, 0, 255));
        output.OnSaveClicked();
        output.OnClosePdfClicked();
    }
    // A space sorts before a dot, so the second document stands first in this list.
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"QOR_09-07-21_14-05-09 (2).pdf", "QOR_09-07-21_14-05-09.pdf"}));
    EXPECT_TRUE(QpdfAccepts(AutomaticName()));
}

TEST_F(PdfDocumentCommands, FileThatCannotBeCreatedOpensNothing) {
    settings.PathText = folder.File("missing");
    EXPECT_THROW(output.OnNewPdfClicked(), Error);
    EXPECT_FALSE(output.Document().IsOpen());
    EXPECT_FALSE(session.State().PdfOpen);
    // The fake window starts with this command enabled and PdfCreated would turn it off, so the
    // event was not reported for the failed attempt.
    EXPECT_TRUE(window.Enabled[Command::NewPdf]);
    EXPECT_TRUE(log.Lines.empty());
}

TEST_F(PdfDocumentCommands, CloseWithNoDocumentStillAnswersAsAClose) {
    prompts.YesNoAnswers.push_back(true);
    output.OnClosePdfClicked();
    // A Yes leads to the usual message even though there was no document to write.
    EXPECT_EQ(log.Lines, std::vector<std::string>{"PDF file has been saved"});
    EXPECT_TRUE(window.Enabled[Command::NewPdf]);
}

TEST_F(PdfDocumentCommands, AFailedCloseIsShownAndNeverReportedAsSaved) {
    settings.Automatic = false;
    // On Linux this device can be opened, but writing to it fails as on a full disk. Creating the
    // document therefore succeeds, and the error comes at the close, when the pages are written.
    prompts.FileAnswers.push_back("/dev/full");
    output.OnNewPdfClicked();
    PageCompletes(Solid(10, 10, 0, 0, 0));
    output.OnSaveClicked();
    prompts.YesNoAnswers.push_back(true);
    EXPECT_THROW(output.OnClosePdfClicked(), Error);
    EXPECT_NE(log.Lines.back(), "PDF file has been saved");
    // The document stays open with its page, so Close can be tried again.
    EXPECT_TRUE(output.Document().IsOpen());
    EXPECT_EQ(output.Document().PageCount(), 1u);
    EXPECT_TRUE(session.State().PdfOpen);
    EXPECT_TRUE(window.Enabled[Command::ClosePdf]);
    EXPECT_FALSE(window.Enabled[Command::NewPdf]);
    prompts.YesNoAnswers.push_back(true);
    // The second try asks again and fails again, and the document with its page must survive that
    // too.
    EXPECT_THROW(output.OnClosePdfClicked(), Error);
    EXPECT_EQ(prompts.Questions.size(), 2u);
    EXPECT_TRUE(output.Document().IsOpen());
}

TEST_F(PdfDocumentCommands, SettingsCloseIsQuiet) {
    output.OnNewPdfClicked();
    log.Lines.clear();
    // Goes to the session directly, past the click handler that asks the question and logs the
    // result.
    session.ClosePdf();
    EXPECT_FALSE(session.State().PdfOpen);
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_TRUE(prompts.Questions.empty());
    // No page was added, yet the closed file must be a complete PDF and not the empty file made at
    // the start.
    EXPECT_TRUE(QpdfAccepts(AutomaticName()));
}

}  // namespace
}  // namespace quoralt
