/*
 * Runs the list capture of CaptureOutput against fake window, prompts, log and clock, so that no
 * browser or network is needed. A test scripts what each address yields, writes a list file,
 * queues it as the answer to the file dialog and starts GrabFromList. The window fake then calls
 * the fixture's load handler for each address that reaches it, and the handler reports an outcome
 * and, for a page, fills in image, title and enabled commands. The tests compare navigations, log
 * lines, page count and command state afterwards. A PDF must be opened before a list runs, because
 * the fixture enables Save only while one is open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/commands/CaptureOutput.h"
#include "base/Error.h"
#include "output/AddressList.h"
#include "tests/commands/OutputFakes.h"
#include "writers/jpeg/JpegWriter.h"

namespace quoralt {
namespace {

using namespace quoralt::testing;
using Lines = std::vector<std::string>;

// What the window makes of an address, as its loader and capture report it.
struct ScriptedPage {
    // An address without a script gets this default, so a test lists only the addresses that
    // should behave differently.
    ListPage::Result Outcome = ListPage::Result::Captured;
    // Appears in brackets in the log line of an address that failed or was taken as it stood.
    std::string Reason;
};

// Each test gets a fresh fixture, with its own session, output and scripts. The scripts are read
// at the moment of a load or an encoding, so a test may set or change them after construction.
class ListRun : public ::testing::Test, protected OutputFakesSet {
protected:
    ListRun() {
        settings.Format = OutputFormat::Pdf;
        settings.PathText = folder.Path() + "/";
        // These expectations run in the middle of the list, when the window must show its running
        // state: Close PDF disabled, the grab command turned into "Stop!" and the label shown.
        // After GrabFromList returns that state is gone, so it can only be checked from in here.
        window.OnLoad = [this](const std::string& address, const std::function<bool()>& stopRequested) {
            EXPECT_FALSE(window.Enabled[Command::ClosePdf]);
            EXPECT_EQ(window.GrabCaption, "Stop!");
            EXPECT_TRUE(window.ListLabel);
            EXPECT_EQ(window.Address, address);
            // The hook runs before the stop check below, so a stop or an abandon that it triggers
            // already applies to the address being loaded.
            if (onLoad) {
                onLoad(address);
            }
            if (stopRequested()) {
                return ListPage{ListPage::Result::Stopped, {}};
            }
            const auto it = pages.find(address);
            const ScriptedPage page = it == pages.end() ? ScriptedPage{} : it->second;
            // Only these two outcomes deliver a page. For the others the image, title and commands
            // stay as the previous address left them, which lets a test notice a page saved by
            // mistake.
            if (page.Outcome == ListPage::Result::Captured || page.Outcome == ListPage::Result::AsItStands) {
                Complete();
            }
            return ListPage{page.Outcome, page.Reason};
        };
    }

    PdfDocumentSeams EncodingThatCanFail() {
        PdfDocumentSeams seams;
        // The lambda looks at failEncoding on each call, not when the seams are built. With no
        // predicate set, or one that returns false, the real JPEG writer runs.
        seams.EncodeJpeg = [this](OutputStream& stream, const RasterImage& image,
                                  const ImageIoParams& params) {
            if (failEncoding && failEncoding(image)) {
                throw Error("Cannot encode the page");
            }
            WriteJpeg(stream, image, params);
        };
        return seams;
    }

    // The capture on completion: a new preview image and the commands by the rule.
    void Complete() {
        // The width tells pages apart: the navigation is already recorded when the load runs, so
        // the first page is 8 + 1 = 9 wide and the second 10. A test can pick a page to fail by
        // that width.
        window.Image = RasterImage(8 + static_cast<int>(window.Navigations.size()), 8);
        window.Title = "Title of " + window.Address;
        window.Enabled[Command::Save] = session.State().PdfOpen;
        window.Enabled[Command::GrabFromList] = session.State().PdfOpen;
        window.Enabled[Command::ClosePdf] = session.State().PdfOpen;
    }

    void Run(const std::string& listText) {
        const std::string list = folder.File("list.txt");
        WriteWholeFile(list, listText);
        // The answer has to be queued before GrabFromList, which asks for the list file through
        // the prompts.
        prompts.FileAnswers.push_back(list);
        output.GrabFromList();
    }

    void OpenPdf() {
        output.OnNewPdfClicked();
        // Drops what opening the document logged, so a test can compare the whole log with the
        // lines of its list.
        log.Lines.clear();
    }

    Lines LinesStartingWith(const std::string& prefix) const {
        Lines found;
        for (const std::string& line : log.Lines) {
            // rfind with position 0 can match only at the start of the line, which makes this a
            // prefix test. The rest of the line is returned without the prefix.
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line.substr(prefix.size()));
            }
        }
        return found;
    }

    // Pages whose encoding fails, as a full disk would.
    std::function<bool(const RasterImage&)> failEncoding;
    // Member order matters: session is built from seams that capture this fixture, and output is
    // built from session, so session has to come first.
    CaptureSession session{clock, EncodingThatCanFail()};
    CaptureOutput output{session, window, settings, prompts, log, pump, clock};
    std::map<std::string, ScriptedPage> pages;
    std::function<void(const std::string&)> onLoad;
};

TEST_F(ListRun, EveryAddressIsLoadedAndSavedIntoThePdf) {
    OpenPdf();
    // Mixes CRLF and LF line ends and leaves the last line without one. The line ends are removed,
    // but the blanks around the second address are kept, both in the navigation and in the log.
    Run("http://a/\r\n  http://b/ \nhttp://c/");
    EXPECT_EQ(window.Navigations, (Lines{"http://a/", "  http://b/ ", "http://c/"}));
    EXPECT_EQ(output.Document().PageCount(), 3u);
    EXPECT_EQ(log.Lines, (Lines{"Grabbing webpage from list : http://a/",
                                "Page Title of http://a/ has been added to PDF file",
                                "Grabbing webpage from list :   http://b/ ",
                                "Page Title of   http://b/  has been added to PDF file",
                                "Grabbing webpage from list : http://c/",
                                "Page Title of http://c/ has been added to PDF file"}));
    EXPECT_EQ(window.GrabCaption, "Grab from list");
    EXPECT_FALSE(window.ListLabel);
    EXPECT_FALSE(window.Enabled[Command::Save]);  // until the next page completes
}

// A page that did not load, or whose capture failed, is no page of the document: the
// log says which address and why, and the list goes on. A page taken as it stood is one.
TEST_F(ListRun, EachOutcomeOfAnAddressIsLoggedAndOnlyPagesAreAdded) {
    OpenPdf();
    pages["http://refused/"] = {ListPage::Result::NotLoaded,
                                "The page could not be loaded: Connection refused"};
    pages["http://hang/"] = {ListPage::Result::NotLoaded, "No answer within 5 s"};
    pages["http://blank/"] = {ListPage::Result::NotCaptured, "the page is blank"};
    pages["http://slow/"] = {ListPage::Result::AsItStands, "captured while still loading after 5 s"};
    // The newline after the last address ends that line and does not add an empty sixth address.
    Run("http://refused/\nhttp://hang/\nhttp://blank/\nhttp://slow/\nhttp://ok/\n");

    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : "),
              (Lines{"http://refused/", "http://hang/", "http://blank/", "http://slow/", "http://ok/"}));
    EXPECT_EQ(LinesStartingWith("Webpage could not be grabbed ("),
              (Lines{"The page could not be loaded: Connection refused) : http://refused/",
                     "No answer within 5 s) : http://hang/", "the page is blank) : http://blank/"}));
    EXPECT_EQ(LinesStartingWith("Webpage did not complete in time, grabbing it as it stands ("),
              Lines{"captured while still loading after 5 s) : http://slow/"});
    EXPECT_EQ(LinesStartingWith("Page "), (Lines{"Title of http://slow/ has been added to PDF file",
                                                 "Title of http://ok/ has been added to PDF file"}));
    EXPECT_EQ(output.Document().PageCount(), 2u);
}

// The time-out is an address's limit when it is set; otherwise quoralt-grab's --max-wait default.
TEST_F(ListRun, EachAddressIsBoundedByTheTimeOutOrTheDefaultLimit) {
    OpenPdf();
    // Runs with the time-out still at its initial setting, which gives the 120 second limit; the
    // second run has 5 set and gets 5.
    Run("http://a/");
    settings.Timeout = 5;
    Run("http://b/");
    EXPECT_EQ(window.Limits,
              (std::vector<std::chrono::seconds>{std::chrono::seconds(120), std::chrono::seconds(5)}));
}

TEST_F(ListRun, AHostileListEndsFastWithAPageForEveryGoodAddressAndALineForEveryBadOne) {
    OpenPdf();
    const std::string longLine(200 * 1024, 'x');
    for (const std::string bad : {"::::", "http://", ""}) {
        pages[bad] = {ListPage::Result::NotLoaded, "not a web address"};
    }
    pages[longLine] = {ListPage::Result::NotLoaded, "not a web address"};
    // Nine lines: two good addresses and seven bad ones. Three of the bad ones, the invalid bytes,
    // the script address and the one with a tab, are refused before the window is asked, which
    // leaves six navigations. The empty line still counts as an address.
    Run("http://ok/1\r\n\xff\xfe\x80\r\njavascript:alert(1)\r\n::::\r\nhttp://a/\tb\r\n" + longLine +
        "\r\nhttp://\r\n\r\nhttp://ok/2\r\n");

    // Only what can be an address reaches the browser.
    EXPECT_EQ(window.Navigations, (Lines{"http://ok/1", "::::", longLine, "http://", "", "http://ok/2"}));
    // Logged addresses are made printable: each of the three invalid bytes becomes a replacement
    // character, the tab becomes the text \x09, and the long line is cut to MaxLoggedCharacters
    // with an ellipsis added.
    EXPECT_EQ(
        LinesStartingWith("Webpage could not be grabbed ("),
        (Lines{"Not an address: the line is not UTF-8 text) : \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd",
               "Not a web address: script addresses (javascript:) are not loaded) : javascript:alert(1)",
               "not a web address) : ::::",
               "Not an address: the line holds control characters) : http://a/\\x09b",
               "not a web address) : " + std::string(MaxLoggedCharacters, 'x') + "\xe2\x80\xa6",
               "not a web address) : http://", "not a web address) : "}));
    EXPECT_EQ(output.Document().PageCount(), 2u);
    // Every line that names an address is short, the long one cut with an ellipsis.
    for (const std::string& line : log.Lines) {
        if (line.rfind("Page ", 0) != 0) {  // a title, not an address
            EXPECT_LT(line.size(), 400u) << line.substr(0, 100);
        }
    }
}

// "Stop!" ends the wait for the page being loaded: it is not saved, and the list ends.
TEST_F(ListRun, StopWhilePageThreeLoadsEndsTheListWithoutPageThree) {
    OpenPdf();
    onLoad = [this](const std::string& address) {
        if (address == "3") {
            // While a list runs the grab handler means stop, not a second list. The load then sees
            // the request and returns Stopped before completing, so only pages 1 and 2 are in the
            // document.
            window.GrabHandler();  // "Stop!"
        }
    };
    Run("1\n2\n3\n4\n5\n");
    EXPECT_EQ(window.Navigations, (Lines{"1", "2", "3"}));
    EXPECT_EQ(output.Document().PageCount(), 2u);
    EXPECT_TRUE(session.State().StopRequested);
    EXPECT_EQ(log.Lines.back(), "Grab from list stopped; not grabbed : 3");
    EXPECT_EQ(window.GrabCaption, "Grab from list");
    EXPECT_FALSE(window.ListLabel);
    EXPECT_TRUE(window.Enabled[Command::ClosePdf]);
}

TEST_F(ListRun, ADisabledSaveSkipsThePageAndTheListGoesOn) {
    OpenPdf();
    // The init capture copies the fixture's handler before the assignment replaces it, so the new
    // handler can call the old one and then change the window.
    window.OnLoad = [this, load = window.OnLoad](const std::string& address,
                                                 const std::function<bool()>& stopRequested) {
        ListPage page = load(address, stopRequested);
        if (address == "b") {
            // Page b was reported as captured, yet with Save disabled it is not added: three
            // navigations give two pages.
            window.Enabled[Command::Save] = false;  // a new download began
        }
        return page;
    };
    Run("a\nb\nc");
    EXPECT_EQ(window.Navigations, (Lines{"a", "b", "c"}));
    EXPECT_EQ(output.Document().PageCount(), 2u);
}

TEST_F(ListRun, OnlyForPdfOutput) {
    settings.Format = OutputFormat::Jpg;
    output.GrabFromList();
    EXPECT_EQ(prompts.Notices, Lines{"You can grab webpages from a list only to PDF files!"});
    // The caption still has its accelerator mark, which shows that the command was refused before
    // the window changed. Once a list has started, the restored caption has no mark.
    EXPECT_EQ(window.GrabCaption, "&Grab from list");
    EXPECT_TRUE(prompts.FileDialogs.empty());
}

TEST_F(ListRun, CancelledDialogRestoresTheCommandWithoutItsAccelerator) {
    // An empty optional stands for a cancelled dialog.
    prompts.FileAnswers.push_back(std::nullopt);
    output.GrabFromList();
    ASSERT_EQ(prompts.FileDialogs.size(), 1u);
    EXPECT_EQ(prompts.FileDialogs[0].Title, "Select the ASCII list");
    ASSERT_EQ(prompts.FileDialogs[0].Filters.size(), 1u);
    EXPECT_EQ(prompts.FileDialogs[0].Filters[0].Name, "All files");
    EXPECT_EQ(window.GrabCaption, "Grab from list");
    EXPECT_FALSE(window.ListLabel);
    EXPECT_TRUE(window.Navigations.empty());

    // The restored handler is the list capture again.
    prompts.FileAnswers.push_back(std::nullopt);
    window.GrabHandler();
    EXPECT_EQ(prompts.FileDialogs.size(), 2u);
}

// An address that gave no page leaves Close PDF as it was: no page will enable it again.
TEST_F(ListRun, AnAddressWithoutAPageLeavesClosePdfAsItWas) {
    OpenPdf();
    pages["http://blank/"] = {ListPage::Result::NotCaptured, "the page is blank"};
    pages["http://broken/"] = {ListPage::Result::NotLoaded, "Connection refused"};
    for (const std::string last : {"http://blank/", "http://broken/"}) {
        SCOPED_TRACE(last);
        Run("http://a/\n" + last + "\n");
        EXPECT_TRUE(window.Enabled[Command::ClosePdf]);
    }
    EXPECT_EQ(output.Document().PageCount(), 2u);
}

TEST_F(ListRun, ASaveFailureEndsTheListAndRestoresTheCommand) {
    OpenPdf();
    // Width 10 is 8 plus two navigations, so page a is saved, page b throws and c is never loaded.
    failEncoding = [](const RasterImage& image) { return image.Width() == 10; };  // the second page
    const std::string list = folder.File("list.txt");
    WriteWholeFile(list, "a\nb\nc\n");
    prompts.FileAnswers.push_back(list);
    EXPECT_THROW(output.GrabFromList(), Error);
    EXPECT_EQ(window.Navigations, (Lines{"a", "b"}));
    EXPECT_EQ(output.Document().PageCount(), 1u);
    EXPECT_EQ(window.GrabCaption, "Grab from list");
    EXPECT_FALSE(window.ListLabel);
    EXPECT_FALSE(output.ListRunning());

    // A list file that cannot be read throws as well, and the command must come back in that case
    // too.
    prompts.FileAnswers.push_back(folder.File("missing.txt"));
    EXPECT_THROW(output.GrabFromList(), Error);
    EXPECT_EQ(window.GrabCaption, "Grab from list");
}

TEST_F(ListRun, EmptyListFileGivesOneEmptyAddress) {
    OpenPdf();
    pages[""] = {ListPage::Result::NotLoaded, "No address to go to"};
    // An empty file is one empty line, not an empty list, so the address "" is tried once and
    // logged as failed.
    Run("");
    EXPECT_EQ(window.Navigations, Lines{""});
    EXPECT_EQ(log.Lines, (Lines{"Grabbing webpage from list : ",
                                "Webpage could not be grabbed (No address to go to) : "}));
}

TEST_F(ListRun, ClosingTheWindowEndsTheListAtOnce) {
    OpenPdf();
    // Abandons the list from inside the first load. That page is not saved and the second address
    // is not tried.
    onLoad = [this](const std::string&) { output.AbandonList(); };
    Run("http://slow/\nhttp://next/");
    EXPECT_EQ(window.Navigations, Lines{"http://slow/"});
    EXPECT_EQ(output.Document().PageCount(), 0u);
    EXPECT_EQ(window.GrabCaption, "Grab from list");
}

// A document without a page is no PDF file: closing it, or leaving, removes its file.
TEST_F(ListRun, ClosingADocumentWithoutPagesLeavesNoFile) {
    for (const bool atExit : {false, true}) {
        SCOPED_TRACE(atExit);
        OpenPdf();
        // The name is taken while the document is open, because it is needed after closing to
        // check that the file is gone.
        const std::string name = output.Document().FileName();
        ASSERT_TRUE(std::filesystem::exists(name));
        if (atExit) {
            EXPECT_TRUE(output.ClosePdfAtExit());
        } else {
            // Closing by the command asks for confirmation, so a yes is queued; the exit path is
            // run without a queued answer.
            prompts.YesNoAnswers.push_back(true);
            output.OnClosePdfClicked();
        }
        EXPECT_FALSE(output.Document().IsOpen());
        EXPECT_FALSE(std::filesystem::exists(name));
        EXPECT_EQ(log.Lines, Lines{"No page was added, so no PDF file was written"});
        EXPECT_EQ(window.Events.back(), OutputEvent::PdfClosed);
    }
}

}  // namespace
}  // namespace quoralt
