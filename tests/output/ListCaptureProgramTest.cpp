// Grab from list in the real program: the three windows, WebKit and the real timers,
// against pages served on 127.0.0.1. Dialogs are answered through the prompts interface.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/dialogs/SettingsDialog.h"
#include "app/mainwindow/QuoraltApplication.h"
#include "app/mainwindow/Timer.h"
#include "app/mainwindow/WebKitPageBrowser.h"
#include "controls/prompts/GtkPrompts.h"
#include "tests/output/OutputFakes.h"
#include "tests/support/GuiPump.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/SettingsDialogProbe.h"

namespace quoralt {
namespace {

using namespace quoralt::testing;
using Lines = std::vector<std::string>;

// The list's pages, served on 127.0.0.1:
//   /page/NAME        a plain page titled NAME
//   /slow/MS/NAME     the same page, answered after MS milliseconds
//   /never/NAME       a page that starts and never finishes loading
//   /doc/NAME         a page titled NAME with a heading and a line of text
class ListPages {
public:
    // Tests write this address into the list file, so the program reaches the pages by an ordinary
    // load over HTTP.
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    // The body has no margin and one plain background, so the top left corner of the captured PDF
    // page shows the given colour. Tests tell the pages of the finished PDF apart by it: #c04040
    // for /page, #4040c0 for /never. The 900px block gives the page some height without any text.
    static std::string Page(const std::string& title, const std::string& colour) {
        return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title +
               "</title></head><body style='margin:0;background:" + colour +
               "'><div style='height:900px'></div></body></html>";
    }
    // The no-store header keeps WebKit from reusing a stored answer, so an address that is loaded
    // again reaches Serve again.
    static void SendPage(int connection, const std::string& body) {
        LoopbackServer::Respond(connection, "200 OK", "text/html; charset=utf-8", body,
                                "Cache-Control: no-store\r\n");
    }

    // Picks the answer by the form of the path. sscanf returns how many fields it filled, so
    // "/slow/1500/Second" gives 2, with milliseconds 1500 and name "Second". The %255[^/] field
    // needs at least one character, stops at a slash and leaves room in name for the terminator. A
    // path that fits no form, such as "/page/" without a name, gets the 404.
    void Serve(const std::string& path, int connection) {
        int milliseconds = 0;
        char name[256] = {};
        if (std::sscanf(path.c_str(), "/page/%255[^/]", name) == 1) {
            SendPage(connection, Page(name, "#c04040"));
        } else if (std::sscanf(path.c_str(), "/doc/%255[^/]", name) == 1) {
            SendPage(connection, std::string("<!DOCTYPE html><title>") + name + "</title><h1>About " + name +
                                     "</h1><p>Words of " + name + "</p><h2>More</h2>");
        } else if (std::sscanf(path.c_str(), "/slow/%d/%255[^/]", &milliseconds, name) == 2) {
            // When Linger returns false the branch ends without sending a page.
            if (server_.Linger(connection, milliseconds)) {
                SendPage(connection, Page(name, "#40c040"));
            }
        } else if (std::sscanf(path.c_str(), "/never/%255[^/]", name) == 1) {
            // Enough bytes at once for the browser to commit the page and show its title,
            // then a trickle under a length that is never reached.
            std::string start = Page(name, "#4040c0");
            // The filler is an HTML comment, so it adds bytes without drawing anything. The insert
            // relies on Page writing "</body>"; the name cannot bring in an earlier one, since it
            // holds no slash.
            start.insert(start.find("</body>"), "<!--" + std::string(4096, '.') + "-->");
            if (!LoopbackServer::Send(connection,
                                      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                      "Content-Length: " +
                                          std::to_string(start.size() + 100000) + "\r\n\r\n" + start)) {
                return;
            }
            // One space every 500 ms against 100000 promised bytes would need about 50000 s, so
            // for a test the page stays unfinished. Either call returning false ends the loop.
            while (server_.Linger(connection, 500) && LoopbackServer::Send(connection, " ")) {
            }
        } else {
            LoopbackServer::Respond(connection, "404 Not Found", "text/html",
                                    "<!DOCTYPE html><p>Not here</p>");
        }
    }

    // The handler keeps the address of this object, and Serve uses server_ in turn. A ListPages
    // must therefore stay where it was built; a copy or a move would leave the handler with the
    // old address.
    LoopbackServer server_{[this](const std::string& path, int connection) { Serve(path, connection); }};
};

// A line feed at the end of the text adds no empty line, and an empty text gives no lines. Empty
// lines in between are kept.
Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Starts the program anew for each test, with a PDF document already open. A test writes a list
// with RunList, which comes back when the list has ended, and then reads the log panel. The PDF
// itself is read with outside tools, and only after ClosePdf or application.reset() has finished
// the file. Whatever must happen during a list has to be set up as a GLib timer beforehand,
// because the test's own code is held up inside RunList.
class ListCaptureProgram : public ::testing::Test {
protected:
    // The settings are changed on the running program before the document is opened, so that PDF
    // is the one output format in use when NewPdfAction executes. The store file and the output
    // path both lie in the test's temporary folder.
    void SetUp() override {
        StartupOptions options;
        options.InitialAddress = "about:blank";
        options.StoreFile = folder.File("Quoralt.reg");
        application = std::make_unique<QuoraltApplication>(prompts, clock, browser, options);
        application->Window().show();
        Settings& settings = application->CurrentSettings();
        settings.PDF = true;
        settings.JPG = settings.BMP = settings.GIF = settings.PNG = false;
        settings.Automatically = true;
        settings.Manually = false;
        settings.Path = folder.Path();
        settings.PDFPaperSize = 0;
        // Let the start-up navigation settle before the list begins.
        PumpUntil([] { return false; }, std::chrono::seconds(1));
        Probe(application->Window()).NewPdfAction().Execute();
        ASSERT_TRUE(application->Output().Document().IsOpen());
        // The name is kept here because tests need it after the document is closed or the
        // application is gone.
        pdf = application->Output().Document().FileName();
    }
    // The application goes first, while the prompts, clock and browser it was given still exist.
    // The loop then dispatches what is still ready in the main context, without blocking, so that
    // it does not run in the middle of the next test. A test may already have reset the
    // application; a second reset does nothing.
    void TearDown() override {
        application.reset();
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    // The text is written as given, so the test decides on every line end. The file name is queued
    // before the command runs, because the command asks for it while it executes.
    void RunList(const std::string& text) {
        const std::string list = folder.File("list.txt");
        WriteWholeFile(list, text);
        prompts.FileAnswers.push_back(list);
        Probe(application->Window()).GrabFromListAction().Execute();
    }

    // The yes is queued first, as the answer to the question that the command asks. Tests call
    // this before they hand the file to qpdf or pdftotext.
    void ClosePdf() {
        prompts.YesNoAnswers.push_back(true);
        Probe(application->Window()).ClosePdfAction().Execute();
    }

    Lines LogLines() const { return SplitLines(application->Window().LogPanelText()); }
    // rfind with position 0 can match only at the start of the line, so a prefix found further
    // along does not count.
    int LinesStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : LogLines()) {
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    // Returns what qpdf prints, line end included, which is why tests compare with "5\n" and not
    // "5".
    std::string PageCount() const { return RunCommand("qpdf --show-npages " + Quoted(pdf)).Output; }

    TempFolder folder;
    ListPages server;
    ScriptedPrompts prompts;
    GlibTimerClock clock;
    WebKitPageBrowser browser{"about:blank"};
    // Declared after the prompts, clock and browser it refers to, so it is destroyed before them
    // even without TearDown.
    std::unique_ptr<QuoraltApplication> application;
    std::string pdf;
};

TEST_F(ListCaptureProgram, EveryKindOfAddressEndsItsWaitAndTheListMakesAValidPdf) {
    application->CurrentSettings().DownloadTimeout = 5;  // download time-out in seconds
    const std::string unreachable = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gone";
    const Lines addresses{
        server.Url("/page/First"),     // a normal page
        server.Url("/page/Second"),    // a CR LF line
        unreachable,                   // nothing listens there: the browser's error page
        server.Url("/never/Endless"),  // never completes: the time-out captures it
        "about:blank",                 // cuts the endless page short; nothing to capture
        "",                            // an empty line: no address to go to
        server.Url("/page/Last"),      // no line end
    };
    // The line ends are mixed on purpose: LF, one CR LF after Second, and none after Last. The
    // empty sixth address shows as two line feeds in a row.
    RunList(addresses[0] + "\n" + addresses[1] + "\r\n" + addresses[2] + "\n" + addresses[3] + "\n" +
            addresses[4] + "\n" + addresses[5] + "\n" + addresses[6]);
    EXPECT_EQ(Probe(application->Window()).GrabFromListAction().Caption(), "Grab from list");
    EXPECT_FALSE(Probe(application->Window()).ListWaitNotice().get_visible());
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();

    const Lines log = LogLines();
    Lines grabbed;
    for (const std::string& address : addresses) {
        grabbed.push_back("Grabbing webpage from list : " + address);
    }
    // The log is split into the lines that announce an address and those that report a saved page.
    // Comparing seen as a whole checks the number and the order of the addresses at once.
    Lines seen;
    Lines added;
    for (const std::string& line : log) {
        if (line.rfind("Grabbing webpage from list : ", 0) == 0) {
            seen.push_back(line);
        } else if (line.rfind("Page ", 0) == 0) {
            added.push_back(line);
        }
    }
    EXPECT_EQ(seen, grabbed);
    const auto logged = [&log](const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    EXPECT_TRUE(logged("Nothing to grab, the page is blank : about:blank"));
    EXPECT_TRUE(logged("Webpage could not be grabbed (No address to go to) : "));
    // Each page with the title it had when it was added; WebKit's error page has none.
    ASSERT_EQ(added.size(), 5u) << application->Window().LogPanelText();
    // Of the seven addresses, about:blank and the empty line add no page, which leaves First,
    // Second, the error page, Endless and Last. Index 2 is the error page, taken out because its
    // line is not compared. The ASSERT on the size keeps this erase within the list.
    added.erase(added.begin() + 2);
    EXPECT_EQ(added,
              (Lines{"Page First has been added to PDF file", "Page Second has been added to PDF file",
                     "Page Endless has been added to PDF file", "Page Last has been added to PDF file"}))
        << application->Window().LogPanelText();

    ClosePdf();
    EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf) + " >/dev/null").ExitCode, 0);
    ASSERT_EQ(PageCount(), "5\n");
    // The pages in list order, told apart by the served pages' colours.
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 1), 0xc0, 0x40, 0x40));
    // Pages count from 1, so page 4 is Endless and page 5 is Last; the two addresses without a
    // page leave no gap.
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 2), 0xc0, 0x40, 0x40));
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 4), 0x40, 0x40, 0xc0));  // page 3 is the error page
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 5), 0xc0, 0x40, 0x40));
}

// Each page of the list keeps its text, and is a bookmark with its headings under it.
TEST_F(ListCaptureProgram, EachPageOfTheListIsSearchableAndABookmark) {
    RunList(server.Url("/doc/One") + "\n" + server.Url("/doc/Two") + "\n" + server.Url("/doc/Three") + "\n");
    ClosePdf();
    ASSERT_EQ(PageCount(), "3\n");
    // The jq program writes each bookmark as its title with its children in brackets, and calls
    // itself for those children. A page One with the heading "About One" over "More" becomes
    // "One(About One(More()))", where the empty brackets mark a bookmark without children.
    const std::string outline =
        RunCommand("qpdf --json --json-key=outlines " + Quoted(pdf) +
                   R"jq( | jq -r 'def entry: "\(.title)(" + ([.kids[] | entry] | join(",")) + ")";
                                  [.outlines[] | entry] | join(",")')jq")
            .Output;
    EXPECT_EQ(outline, "One(About One(More())),Two(About Two(More())),Three(About Three(More()))\n");
    const std::string text = RunCommand("pdftotext " + Quoted(pdf) + " -").Output;
    // Each search starts where the one before it matched, so the words must also come in list
    // order. After a miss, at is npos and the searches that follow fail too.
    std::size_t at = 0;
    for (const char* words : {"Words of One", "Words of Two", "Words of Three"}) {
        at = text.find(words, at);
        EXPECT_NE(at, std::string::npos) << words << " in\n" << text;
    }
}

TEST_F(ListCaptureProgram, AHostileListEndsFastWithAPageForEveryGoodAddressAndALineForEveryBadOne) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gone";
    // A browser does not send the part after "#" to the server. Serve sees just "/page/Long", and
    // the page gets the title Long, although the line in the list is over 200 KiB.
    const std::string longLine = server.Url("/page/Long#") + std::string(200 * 1024, 'q');
    const auto start = std::chrono::steady_clock::now();
    RunList(server.Url("/page/First") + "\r\n\xff\xfe\x80\x01\r\njavascript:alert(1)\r\n::::\r\nhttp://\r\n" +
            longLine + "\r\n" + refused + "\r\nhttp://127.0.0.1:9/\r\n\r\n   \r\n" +
            server.Url("/page/Last") + "\r\n");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : "), 11);
    const Lines log = LogLines();
    const auto logged = [&log](const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    // Each of the three bytes that are not UTF-8 is logged as U+FFFD (ef bf bd), and the control
    // byte as the four characters \x01.
    EXPECT_TRUE(
        logged("Webpage could not be grabbed (Not an address: the line is not UTF-8 text) : "
               "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\\x01"))
        << application->Window().LogPanelText();
    EXPECT_TRUE(logged(
        "Webpage could not be grabbed (Not a web address: script addresses (javascript:) are not loaded) : "
        "javascript:alert(1)"));
    // The long address is cut in every line that names it.
    for (const std::string& line : log) {
        EXPECT_LT(line.size(), 400u) << line.substr(0, 200);
    }
    // The pages that load: the two good ones, the long one and the refused port's error page.
    EXPECT_EQ(LinesStartingWith("Page First has been added"), 1) << application->Window().LogPanelText();
    EXPECT_EQ(LinesStartingWith("Page Long has been added"), 1);
    EXPECT_EQ(LinesStartingWith("Page Last has been added"), 1);
    // No line waits out the 120 s limit. A hang guard, not a speed test.
    EXPECT_LT(seconds, 60.0);
    EXPECT_EQ(Probe(application->Window()).GrabFromListAction().Caption(), "Grab from list");
}

TEST_F(ListCaptureProgram, StopWhilePageThreeLoadsEndsTheRunAfterPageThree) {
    MainWindow& mainWindow = application->Window();
    // The tool bar's Stop, pressed once page 3 has begun to show.
    bool stopped = false;
    // RunList does not return until the list ends, so the button is pressed from a timer that the
    // running main loop serves every 20 ms. Returning false after the press removes the timer.
    const sigc::connection watcher = Glib::signal_timeout().connect(
        [&] {
            if (!stopped && mainWindow.Browser().LocationName() == "Third") {
                stopped = true;
                mainWindow.OnStopClicked();
            }
            return !stopped;
        },
        20);
    RunList(server.Url("/page/First") + "\n" + server.Url("/page/Second") + "\n" +
            server.Url("/never/Third") + "\n" + server.Url("/page/Fourth") + "\n" +
            server.Url("/page/Fifth") + "\n");
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
    // Stop lets the address being loaded finish: Third is announced and saved, Fourth is not even
    // announced.
    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : "), 3);
    EXPECT_EQ(LinesStartingWith("Page "), 3) << application->Window().LogPanelText();

    ClosePdf();
    ASSERT_EQ(PageCount(), "3\n");
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 3), 0x40, 0x40, 0xc0));  // the page being loaded
}

TEST_F(ListCaptureProgram, WhileAListRunsOnlyItsStopIsAvailable) {
    MainWindow& mainWindow = application->Window();
    auto probe = Probe(mainWindow);
    bool settingsShown = false;
    // The dialog is not expected to appear. If it does, the idle handler answers it after the show
    // signal, so the test fails on settingsShown instead of waiting for a user.
    application->SettingsWindow().signal_show().connect([&] {
        settingsShown = true;
        Glib::signal_idle().connect_once([&] { application->SettingsWindow().response(0); });
    });
    // The state is noted inside the timer and checked after the run, since it exists only while
    // the list is waiting.
    struct Seen {
        bool Save, NewPdf, ClosePdf, Settings, Go, Stop;
        bool ClosePdfRan, PdfOpenAfter, StopRan;
    };
    std::optional<Seen> seen;
    sigc::connection watcher = Glib::signal_timeout().connect(
        [&] {
            // Holds off until First is saved and the list waits again, which is the 1.5 s that
            // Second takes to answer. A value in seen marks the work as done.
            if (seen || !application->Session().State().Waiting ||
                application->Output().Document().PageCount() != 1) {
                return true;
            }
            Seen now{};
            now.Save = probe.SaveAction().Enabled();
            now.NewPdf = probe.NewPdfAction().Enabled();
            now.ClosePdf = probe.ClosePdfAction().Enabled();
            now.Settings = probe.SettingsMenuItem().is_sensitive();
            now.Go = probe.GoButton().is_sensitive();
            now.Stop = probe.GrabFromListAction().Enabled();
            // The settings would close the document the list writes into.
            prompts.YesNoAnswers.push_back(true);
            mainWindow.OnSettingsClicked();
            // With a yes at hand, the question cannot be what keeps the document open; the command
            // itself has to refuse.
            prompts.YesNoAnswers.push_back(true);
            now.ClosePdfRan = probe.ClosePdfAction().Execute();
            now.PdfOpenAfter = application->Session().State().PdfOpen;
            // While a list runs, the Grab from list command is its Stop, so executing it here ends
            // the run after Second.
            now.StopRan = probe.GrabFromListAction().Execute();
            seen = now;
            return false;
        },
        10);
    RunList(server.Url("/page/First") + "\n" + server.Url("/slow/1500/Second") + "\n" +
            server.Url("/page/Third") + "\n");
    // Needed when the condition was never met: the timer would go on and use locals of this test
    // after they are gone.
    watcher.disconnect();
    ASSERT_TRUE(seen.has_value());
    EXPECT_FALSE(seen->Save);
    EXPECT_FALSE(seen->NewPdf);
    EXPECT_FALSE(seen->ClosePdf);
    EXPECT_FALSE(seen->Settings);
    EXPECT_FALSE(seen->Go);
    EXPECT_TRUE(seen->Stop);
    EXPECT_FALSE(settingsShown);
    EXPECT_FALSE(seen->ClosePdfRan);
    EXPECT_TRUE(seen->PdfOpenAfter);
    EXPECT_TRUE(seen->StopRan);
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
    // Stop ends the list once the page it waits for is saved.
    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : "), 2);
    EXPECT_FALSE(application->Output().ListRunning());
    EXPECT_TRUE(probe.SettingsMenuItem().is_sensitive());
    ClosePdf();
    EXPECT_EQ(PageCount(), "2\n");
}

TEST_F(ListCaptureProgram, ClosingTheWindowDuringAListEndsItAndKeepsThePages) {
    MainWindow& mainWindow = application->Window();
    prompts.YesNoAnswers.push_back(true);  // "Do you really want to exit ?"
    bool closed = false;
    const sigc::connection watcher = Glib::signal_timeout().connect(
        [&] {
            if (!closed && mainWindow.Browser().LocationName() == "Endless") {
                closed = true;
                mainWindow.close();
            }
            return !closed;
        },
        20);
    const auto start = std::chrono::steady_clock::now();
    RunList(server.Url("/page/First") + "\n" + server.Url("/never/Endless") + "\n" +
            server.Url("/page/Never"));
    EXPECT_TRUE(closed);
    // The page being loaded would hold the list until its time-out. Ending well before that shows
    // that closing cuts the wait short.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(application->Output().ListRunning());
    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : "), 2);
    // Destroying the application finishes the PDF, so this has to come before qpdf reads it. The
    // one page is First; Endless was not captured.
    application.reset();
    EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf) + " >/dev/null").ExitCode, 0);
    EXPECT_EQ(PageCount(), "1\n");
}

TEST_F(ListCaptureProgram, LeavingWithTheDocumentOpenLeavesACompletePdf) {
    RunList(server.Url("/page/Only"));
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
    application.reset();  // the program ends: the main window finishes the document
    EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf) + " >/dev/null").ExitCode, 0);
    EXPECT_EQ(PageCount(), "1\n");
}

// The save dialog's "*.PDF" filter must show the PDF files there are, in any letter case.
TEST(FileDialogFilters, PatternsMatchInAnyLetterCase) {
    // GTK matches patterns with regard to case, so each letter becomes a pair of both cases, and
    // other characters stay as they are.
    EXPECT_EQ(CaseInsensitiveGlob("*.PDF"), "*.[pP][dD][fF]");
    EXPECT_EQ(CaseInsensitiveGlob("*"), "*");
    const auto filter = Gtk::FileFilter::create();
    filter->add_pattern(CaseInsensitiveGlob("*.PDF"));
    for (const auto& [name, shown] :
         {std::pair{"a.pdf", true}, {"B.PDF", true}, {"c.Pdf", true}, {"d.jpg", false}}) {
        // The contains flags tell GTK which fields are filled in; the pattern is matched against
        // display_name alone.
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name;
        EXPECT_EQ(gtk_file_filter_filter(filter->gobj(), &info) != FALSE, shown) << name;
    }
}

}  // namespace
}  // namespace quoralt
