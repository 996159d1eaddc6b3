/*
 * Checks how a text becomes a list of addresses, and how a list run loads each address and saves
 * its page into the open PDF, with fakes for the window, the prompts, the log and the pump. In the
 * run tests, a navigation picks a scripted page, and the pump's rounds carry that page on until it
 * completes, turns out blank, fails or stays silent. The outcome reaches CaptureOutput through its
 * own calls and through the window's fields. A test opens the PDF, scripts its pages, calls Run,
 * which returns when the list has ended, and then compares navigations, log lines and page count.
 * Time limits are checked against pump.NowMs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/Error.h"
#include "output/AddressList.h"
#include "output/CaptureOutput.h"
#include "tests/output/OutputFakes.h"
#include "writers/jpeg/JpegWriter.h"

namespace quoralt {
namespace {

using namespace quoralt::testing;
using Lines = std::vector<std::string>;

// Name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct LineCase {
    const char* Name;
    std::string Text;
    Lines Expected;
};

class AddressListLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(AddressListLines, Parse) { EXPECT_EQ(ParseAddressList(GetParam().Text), GetParam().Expected); }

// A line feed ends an address, carriage returns vanish wherever they stand, and Ctrl-Z (0x1a) ends
// the text. A final line end adds nothing, yet a text without any address still gives one empty
// address. In "a\n\x1a" "b" the literal is split because b is a hex digit and would otherwise
// become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Rules, AddressListLines,
    ::testing::Values(LineCase{"LineFeeds", "a\nb", {"a", "b"}},
                      LineCase{"FinalLineEndAddsNoLine", "a\nb\n", {"a", "b"}},
                      LineCase{"CarriageReturnLineFeed", "a\r\nb\r\n", {"a", "b"}},
                      LineCase{"TwoFinalLineEndsGiveAnEmptyAddress", "a\r\nb\r\n\r\n", {"a", "b", ""}},
                      LineCase{"LoneCarriageReturnIsDropped", "ht\rtp://x\r\ny", {"http://x", "y"}},
                      LineCase{"CarriageReturnAtTheEnd", "a\r", {"a"}},
                      LineCase{"CarriageReturnsBeforeLineFeed", "a\r\r\nb", {"a", "b"}},
                      LineCase{"CtrlZEndsTheFile", std::string("a\nb\x1a\nc\n", 7), {"a", "b"}},
                      LineCase{"CtrlZRightAfterALineEnd",
                               std::string("a\n\x1a"
                                           "b",
                                           4),
                               {"a"}},
                      LineCase{"NothingIsTrimmed", "  a \t\n\tb  ", {"  a \t", "\tb  "}},
                      LineCase{"EmptyLinesStay", "a\n\n\nb", {"a", "", "", "b"}},
                      LineCase{"EmptyFileGivesOneEmptyAddress", "", {""}},
                      LineCase{"OnlyCtrlZ", "\x1a", {""}}, LineCase{"OnlyALineEnd", "\n", {""}},
                      LineCase{"Utf8IsKept", "http://bücher.example/ü\xff", {"http://bücher.example/ü\xff"}},
                      LineCase{"NoCommentSyntax", "# a\n; b", {"# a", "; b"}}),
    [](const ::testing::TestParamInfo<LineCase>& test) { return std::string(test.param.Name); });

TEST(AddressListFile, ReadErrorsCarryTheInputOutputText) {
    TempFolder folder;
    const std::string name = folder.File("list.txt");
    WriteWholeFile(name, std::string("one\r\ntwo\x1a"
                                     "three",
                                     13));
    // The file goes through the same rules as the text: the carriage return is dropped and nothing
    // after Ctrl-Z is read as an address.
    EXPECT_EQ(ReadAddressListFile(name), (Lines{"one", "two"}));

    try {
        ReadAddressListFile(folder.File("missing.txt"));
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "File not found");
    }
    try {
        ReadAddressListFile(folder.Path());
        FAIL() << "no error";
    } catch (const Error& error) {
        // 21 is EISDIR on Linux, the error for reading a folder as a file.
        EXPECT_STREQ(error.what(), "I/O error 21");  // a folder
    }
    // Root may read a file whatever its mode, so chmod to 0 would cause no error there.
    if (::geteuid() != 0) {
        ::chmod(name.c_str(), 0);
        EXPECT_THROW(ReadAddressListFile(name), Error);
    }
}

// A page that completes some rounds after Go, like a browser would.
struct ScriptedPage {
    // NoLoad: the browser begins no download at all, as for text that is no web address.
    enum Kind { Completes, Blank, Fails, Never, NoLoad } What = Completes;
    // Counts the pump rounds after the one that begins the download. With 3, the first round
    // reports the beginning and the fourth completes the page. With 0 the countdown does not
    // start, so the page reports nothing more by itself.
    int Rounds = 3;
};

// The fakes come from a base class, so they exist before session and output, which are members and
// take references to them. The constructor ties the fakes together: OnGo chooses the page, OnRound
// plays it, and Complete stands for the capture.
class ListRun : public ::testing::Test, protected OutputFakesSet {
protected:
    ListRun() {
        settings.Format = OutputFormat::Pdf;
        settings.PathText = folder.Path() + "/";
        // Runs inside each navigation. It first checks what the list must have done before
        // loading: Close PDF disabled, the caption turned to "Stop!", the label shown, and Ready
        // cleared so that the page before is not taken for this one. An address missing from pages
        // gets the default page, which completes after 3 rounds.
        window.OnGo = [this] {
            EXPECT_FALSE(window.Enabled[Command::ClosePdf]);
            EXPECT_EQ(window.GrabCaption, "Stop!");
            EXPECT_TRUE(window.ListLabel);
            EXPECT_FALSE(window.Ready);
            const auto it = pages.find(window.Address);
            current = it == pages.end() ? ScriptedPage{} : it->second;
            countdown = current.Rounds;
            // Called before the download is marked as pending, so a hook that throws leaves no
            // download to announce, as when a browser refuses an address.
            if (onGo) {
                onGo(window.Address);
            }
            beginPending = current.What != ScriptedPage::NoLoad;
        };
        // By default, grabbing the page as it stands succeeds at once. Tests replace this to make
        // it fail or take long.
        window.OnGrabNow = [this] { Complete(); };
        pump.OnRound = [this] {
            // The beginning takes a round of its own, so DownloadBegan comes before the outcome
            // and not in the same round.
            if (beginPending) {
                beginPending = false;
                output.DownloadBegan();
                return;
            }
            // Acts once, in the round where the count reaches 0. After that the page stays silent
            // until the next navigation sets a new count.
            if (countdown > 0 && --countdown == 0) {
                switch (current.What) {
                    case ScriptedPage::Completes:
                        Complete();
                        break;
                    case ScriptedPage::Blank:
                        // Save is enabled while the preview still shows the page before. The list
                        // has to go by the report that follows; going by Save alone would add the
                        // old picture again.
                        window.Enabled[Command::Save] = true;
                        output.CaptureSkippedBlankPage();
                        break;
                    case ScriptedPage::Fails:
                        window.Enabled[Command::Save] = true;
                        output.CaptureFailed();
                        break;
                    // No report at all: the list's own time limit has to end the wait.
                    case ScriptedPage::Never:
                    case ScriptedPage::NoLoad:
                        break;
                }
            }
        };
    }

    PdfDocumentSeams EncodingThatCanFail() {
        PdfDocumentSeams seams;
        // failEncoding is read when a page is encoded, not when the session is built, so a test
        // can set it later. While it is empty, pages go to the real JPEG writer.
        seams.EncodeJpeg = [this](OutputStream& stream, const RasterImage& image, const ImageIoParams& params,
                                  bool& ioAborted) {
            if (failEncoding && failEncoding(image)) {
                throw Error("Cannot encode the page");
            }
            WriteJpeg(stream, image, params, ioAborted);
        };
        return seams;
    }

    // The capture on completion: a new preview image, the commands by the rule, PageReady.
    void Complete() {
        // Clearing the count keeps a page that was grabbed early from completing a second time.
        countdown = 0;
        // The width tells which page this is: the first navigation gives 9 pixels, the second 10.
        // A test picks the page that fails by it.
        window.Image = RasterImage(8 + static_cast<int>(window.Navigations.size()), 8);
        window.Title = "Title of " + window.Address;
        window.Enabled[Command::Save] = session.State().PdfOpen;
        window.Enabled[Command::GrabFromList] = session.State().PdfOpen;
        window.Enabled[Command::ClosePdf] = session.State().PdfOpen;
        window.Ready = true;
    }

    // The dialog's answer is queued before GrabFromList asks for it. The call returns when the
    // list has ended, so tests can check results on the next line.
    void Run(const std::string& listText) {
        const std::string list = folder.File("list.txt");
        WriteWholeFile(list, listText);
        prompts.FileAnswers.push_back(list);
        output.GrabFromList();
    }

    // The log is cleared so that comparisons of the whole log start with the list's first line.
    void OpenPdf() {
        output.OnNewPdfClicked();
        log.Lines.clear();
    }

    // Returns what follows the prefix, in log order, so tests compare just the address or the
    // title.
    Lines LinesStartingWith(const std::string& prefix) const {
        Lines found;
        for (const std::string& line : log.Lines) {
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line.substr(prefix.size()));
            }
        }
        return found;
    }

    // The 2000 ms are what one address may wait in these tests. A download time-out in the
    // settings is added to them, and 15 s of grace follow before the address is given up. Must
    // stand before output, which is built from it.
    ListCaptureLimits limits{std::chrono::milliseconds(2000), 5};
    // Pages whose encoding fails, as a full disk would.
    std::function<bool(const RasterImage&)> failEncoding;
    CaptureSession session{clock, EncodingThatCanFail()};
    CaptureOutput output{session, window, settings, prompts, log, pump, clock, limits};
    std::map<std::string, ScriptedPage> pages;
    ScriptedPage current;
    // Set by a navigation and cleared by the next round, which reports DownloadBegan.
    bool beginPending = false;
    int countdown = 0;
    // A test's own step during a navigation. It may press Stop, throw as a browser would, or put
    // another function in pump.OnRound.
    std::function<void(const std::string&)> onGo;
};

TEST_F(ListRun, EveryAddressIsLoadedAndSavedIntoThePdf) {
    OpenPdf();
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

TEST_F(ListRun, BlankFailedAndNeverCompletingPagesCountAsDone) {
    OpenPdf();
    pages["about:blank"] = {ScriptedPage::Blank, 2};
    pages["http://broken/"] = {ScriptedPage::Fails, 2};
    // This page reports no end, so the list grabs it after its 2 s. That is the single GrabNow
    // counted below and nearly all of the time in NowMs; the other pages take just a few rounds.
    pages["http://slow/"] = {ScriptedPage::Never, 0};
    Run("about:blank\nhttp://broken/\nhttp://slow/\nhttp://ok/\n");

    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : "),
              (Lines{"about:blank", "http://broken/", "http://slow/", "http://ok/"}));
    EXPECT_EQ(LinesStartingWith("Nothing to grab, the page is blank : "), Lines{"about:blank"});
    EXPECT_EQ(LinesStartingWith("Webpage could not be grabbed : "), Lines{"http://broken/"});
    EXPECT_EQ(LinesStartingWith("Webpage did not complete in time, grabbing it as it stands : "),
              Lines{"http://slow/"});
    EXPECT_EQ(LinesStartingWith("Page "), (Lines{"Title of http://slow/ has been added to PDF file",
                                                 "Title of http://ok/ has been added to PDF file"}));
    EXPECT_EQ(output.Document().PageCount(), 2u);  // the blank page did not add the old preview again
    EXPECT_EQ(window.GrabNowCount, 1);
    EXPECT_GE(pump.NowMs, 2000);
    EXPECT_LT(pump.NowMs, 2100);
}

TEST_F(ListRun, APageThatCannotBeGrabbedEvenAsItStandsEndsItsWait) {
    OpenPdf();
    pages["http://dead/"] = {ScriptedPage::Never, 0};
    // Without Complete, Ready stays false after the grab. The list must log the failure and go on,
    // not wait for a page that will not come.
    window.OnGrabNow = [] {};  // the capture fails without a word
    Run("http://dead/\nhttp://ok/");
    EXPECT_EQ(LinesStartingWith("Webpage could not be grabbed : "), Lines{"http://dead/"});
    EXPECT_EQ(output.Document().PageCount(), 1u);
}

TEST_F(ListRun, TheLimitLeavesRoomForTheDownloadTimeOut) {
    OpenPdf();
    // 5 s of download time-out plus the 2 s limit give the 7000 ms checked below. The 100 ms on
    // top leave room for single rounds.
    settings.Timeout = 5;
    pages["http://slow/"] = {ScriptedPage::Never, 0};
    Run("http://slow/");
    EXPECT_GE(pump.NowMs, 7000);
    EXPECT_LT(pump.NowMs, 7100);
}

TEST_F(ListRun, AHostileListEndsFastWithAPageForEveryGoodAddressAndALineForEveryBadOne) {
    OpenPdf();
    const std::string longLine(200 * 1024, 'x');
    // These three reach the browser but start no download, unlike the lines that the list turns
    // down before navigating.
    pages["::::"] = {ScriptedPage::NoLoad, 0};
    pages["http://"] = {ScriptedPage::NoLoad, 0};
    pages[""] = {ScriptedPage::NoLoad, 0};
    Run("http://ok/1\r\n\xff\xfe\x80\r\njavascript:alert(1)\r\n::::\r\nhttp://a/\tb\r\n" + longLine +
        "\r\nhttp://\r\n\r\nhttp://ok/2\r\n");

    // Only what can be an address reaches the browser.
    EXPECT_EQ(window.Navigations, (Lines{"http://ok/1", "::::", longLine, "http://", "", "http://ok/2"}));
    // Six of the nine lines fail. Three are turned down without a navigation: the broken bytes,
    // the script address and the one with a tab, which is logged as \x09. The long line is not
    // among them; its page completes and makes the third page of the PDF.
    EXPECT_EQ(
        LinesStartingWith("Webpage could not be grabbed ("),
        (Lines{"Not an address: the line is not UTF-8 text) : \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd",
               "Not a web address: script addresses (javascript:) are not loaded) : javascript:alert(1)",
               "not a web address) : ::::",
               "Not an address: the line holds control characters) : http://a/\\x09b",
               "not a web address) : http://", "not a web address) : "}));
    EXPECT_EQ(output.Document().PageCount(), 3u);
    // Every line that names an address is short, the long one cut with an ellipsis.
    for (const std::string& line : log.Lines) {
        if (line.rfind("Page ", 0) != 0) {  // a title, not an address
            EXPECT_LT(line.size(), 400u) << line.substr(0, 100);
        }
    }
    // Index 5 is the sixth line, the long one. The bytes e2 80 a6 are the ellipsis that follows
    // the characters kept.
    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : ")[5],
              std::string(MaxLoggedCharacters, 'x') + "\xe2\x80\xa6");
    // Three lines without a load wait their two seconds; the others none.
    EXPECT_GE(pump.NowMs, 6000);
    EXPECT_LT(pump.NowMs, 6200);
}

TEST_F(ListRun, AnAddressPastItsLimitAndGraceFailsNamingTheStage) {
    OpenPdf();
    pages["http://slow/"] = {ScriptedPage::Never, 0};
    // Capturing the page as it stands takes 20 s, past 2 s + 15 s.
    window.OnGrabNow = [this] {
        pump.NowMs += 20000;
        Complete();
    };
    // The grab starts after 2 s and moves the time to 22 s, past the 17 s allowed. The page is
    // dropped although Complete has set Ready, and the next address starts with a fresh limit.
    Run("http://slow/\nhttp://ok/");
    EXPECT_EQ(LinesStartingWith("Webpage could not be grabbed within "),
              Lines{"17 s (stopped while capturing) : http://slow/"});
    EXPECT_EQ(LinesStartingWith("Page "), Lines{"Title of http://ok/ has been added to PDF file"});
    EXPECT_EQ(output.Document().PageCount(), 1u);
}

TEST_F(ListRun, StopWhilePageThreeLoadsEndsAfterPageThree) {
    OpenPdf();
    onGo = [this](const std::string& address) {
        if (address == "3") {
            // While a list runs, the handler behind the Grab command is its Stop. It is called
            // here in the middle of a navigation, and page 3 is still loaded and saved.
            window.GrabHandler();  // "Stop!"
        }
    };
    Run("1\n2\n3\n4\n5\n");
    EXPECT_EQ(window.Navigations, (Lines{"1", "2", "3"}));
    EXPECT_EQ(output.Document().PageCount(), 3u);
    // The request stays set after the run has ended.
    EXPECT_TRUE(session.State().StopRequested);
    EXPECT_EQ(window.GrabCaption, "Grab from list");
}

TEST_F(ListRun, ADisabledSaveSkipsThePageAndTheListGoesOn) {
    OpenPdf();
    onGo = [this](const std::string& address) {
        if (address == "b") {
            // The new function keeps a copy of the old one, taken before the assignment, and runs
            // it first. The page therefore completes as usual, and Save goes off in the same
            // round, before the list can look at it.
            pump.OnRound = [this, saved = pump.OnRound] {
                saved();
                if (window.Ready) {
                    window.Enabled[Command::Save] = false;  // a new download began
                }
            };
        }
    };
    Run("a\nb");
    EXPECT_EQ(window.Navigations, (Lines{"a", "b"}));
    EXPECT_EQ(output.Document().PageCount(), 1u);
}

TEST_F(ListRun, ACompletionOfThePageBeforeIsNotTakenForTheNextAddress) {
    OpenPdf();
    // The browser reports the page that the new navigation cut short first, as
    // captured, and then as blank, before the new page's download begins.
    onGo = [this](const std::string& address) {
        if (address == "b") {
            // Both signs of an end arrive before DownloadBegan for b. Believing them would save
            // the picture of a again or skip b; the list has to ignore what comes before its own
            // download begins.
            window.Ready = true;
            output.CaptureSkippedBlankPage();
        }
    };
    Run("a\nb\nc");
    EXPECT_EQ(LinesStartingWith("Page "),
              (Lines{"Title of a has been added to PDF file", "Title of b has been added to PDF file",
                     "Title of c has been added to PDF file"}));
    EXPECT_EQ(output.Document().PageCount(), 3u);
    // Three pages of one beginning and three further rounds make 12. A page taken too early would
    // bring the count down to 9 or less.
    EXPECT_GT(pump.Rounds, 9);  // every page was waited for
}

TEST_F(ListRun, OnlyForPdfOutput) {
    settings.Format = OutputFormat::Jpg;
    output.GrabFromList();
    EXPECT_EQ(prompts.Notices, Lines{"You can grab webpages from a list only to PDF files!"});
    // The caption still has its accelerator mark, which shows that the command was refused before
    // anything was changed.
    EXPECT_EQ(window.GrabCaption, "&Grab from list");
    EXPECT_TRUE(prompts.FileDialogs.empty());
}

TEST_F(ListRun, CancelledDialogRestoresTheCommandWithoutItsAccelerator) {
    // nullopt stands for a dialog that was cancelled.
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

// As the browser does: an empty address (or one it cannot go to) fails at once.
TEST_F(ListRun, AnAddressTheBrowserRefusesIsLoggedAndTheListGoesOn) {
    OpenPdf();
    onGo = [](const std::string& address) {
        if (address.empty() || address == "bad") {
            // The error leaves the fake browser in the middle of the navigation. The list has to
            // catch it for this one address, put its text in the log and go on without asking the
            // user.
            throw Error(address.empty() ? "No address to go to" : "Cannot navigate");
        }
    };
    Run("a\r\n\r\nbad\nc\r\n\r\n");  // the last line is empty too
    EXPECT_TRUE(prompts.Errors.empty());
    EXPECT_EQ(window.Navigations, (Lines{"a", "", "bad", "c", ""}));
    EXPECT_EQ(output.Document().PageCount(), 2u);
    EXPECT_EQ(
        log.Lines,
        (Lines{"Grabbing webpage from list : a", "Page Title of a has been added to PDF file",
               "Grabbing webpage from list : ", "Webpage could not be grabbed (No address to go to) : ",
               "Grabbing webpage from list : bad", "Webpage could not be grabbed (Cannot navigate) : bad",
               "Grabbing webpage from list : c", "Page Title of c has been added to PDF file",
               "Grabbing webpage from list : ", "Webpage could not be grabbed (No address to go to) : "}));
    EXPECT_EQ(window.GrabCaption, "Grab from list");
    EXPECT_FALSE(window.ListLabel);
    EXPECT_FALSE(output.ListRunning());
}

// An address that gave no page leaves Close PDF as it was: no page will enable it again.
TEST_F(ListRun, AnAddressWithoutAPageLeavesClosePdfAsItWas) {
    OpenPdf();
    pages["about:blank"] = {ScriptedPage::Blank, 2};
    pages["http://broken/"] = {ScriptedPage::Fails, 2};
    onGo = [](const std::string& address) {
        if (address.empty()) {
            throw Error("No address to go to");
        }
    };
    for (const std::string last : {"about:blank", "http://broken/", ""}) {
        SCOPED_TRACE(last);
        Run("http://a/\n" + last + "\n");
        EXPECT_TRUE(window.Enabled[Command::ClosePdf]);
    }
    EXPECT_EQ(output.Document().PageCount(), 3u);
}

TEST_F(ListRun, ASaveFailureEndsTheListAndRestoresTheCommand) {
    OpenPdf();
    // Width 10 is 8 plus two navigations, so the encoding of b fails after a has been saved.
    failEncoding = [](const RasterImage& image) { return image.Width() == 10; };  // the second page
    const std::string list = folder.File("list.txt");
    WriteWholeFile(list, "a\nb\nc\n");
    prompts.FileAnswers.push_back(list);
    // Unlike an address that cannot be loaded, a failed save goes on to the caller. The command,
    // the label and the running state must be restored on that way out too, and c is not visited.
    EXPECT_THROW(output.GrabFromList(), Error);
    EXPECT_EQ(window.Navigations, (Lines{"a", "b"}));
    EXPECT_EQ(output.Document().PageCount(), 1u);
    EXPECT_EQ(window.GrabCaption, "Grab from list");
    EXPECT_FALSE(window.ListLabel);
    EXPECT_FALSE(output.ListRunning());

    prompts.FileAnswers.push_back(folder.File("missing.txt"));
    // The list file is read after the dialog, so a missing file also has to leave the command
    // restored.
    EXPECT_THROW(output.GrabFromList(), Error);
    EXPECT_EQ(window.GrabCaption, "Grab from list");
}

TEST_F(ListRun, EmptyListFileGivesOneEmptyAddress) {
    OpenPdf();
    Run("");
    // The run does not treat an empty list as nothing to do; the one empty address goes to the
    // browser like any other.
    EXPECT_EQ(window.Navigations, Lines{""});
    EXPECT_EQ(log.Lines.front(), "Grabbing webpage from list : ");
}

TEST_F(ListRun, ClosingTheWindowEndsTheListAtOnce) {
    OpenPdf();
    pages["http://slow/"] = {ScriptedPage::Never, 0};
    // The list is abandoned in the first round after the navigation, in place of the scripted
    // page. Stop would still save the page being loaded; here nothing is grabbed, and the next
    // address is not visited.
    onGo = [this](const std::string&) { pump.OnRound = [this] { output.AbandonList(); }; };
    Run("http://slow/\nhttp://next/");
    EXPECT_EQ(window.Navigations, Lines{"http://slow/"});
    EXPECT_EQ(window.GrabNowCount, 0);
    EXPECT_EQ(output.Document().PageCount(), 0u);
    EXPECT_EQ(window.GrabCaption, "Grab from list");
}

}  // namespace
}  // namespace quoralt
