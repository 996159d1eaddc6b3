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
#include "tests/commands/OutputFakes.h"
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
//   /hang             a server that takes the request and never answers
//   /missing/NAME     a 404 answer, a page titled NAME
//   /doc/NAME         a page titled NAME with a heading and a line of text
//   /private          asks for a user name and password (realm "Staff")
class ListPages {
public:
    std::string Url(const std::string& path) const { return server_.Url(path); }

private:
    static std::string Page(const std::string& title, const std::string& colour) {
        return "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" + title +
               "</title></head><body style='margin:0;background:" + colour +
               "'><div style='height:900px'></div></body></html>";
    }
    static void SendPage(int connection, const std::string& body) {
        LoopbackServer::Respond(connection, "200 OK", "text/html; charset=utf-8", body,
                                "Cache-Control: no-store\r\n");
    }

    void Serve(const std::string& path, int connection) {
        int milliseconds = 0;
        char name[256] = {};
        if (std::sscanf(path.c_str(), "/page/%255[^/]", name) == 1) {
            SendPage(connection, Page(name, "#c04040"));
        } else if (std::sscanf(path.c_str(), "/doc/%255[^/]", name) == 1) {
            SendPage(connection, std::string("<!DOCTYPE html><title>") + name + "</title><h1>About " + name +
                                     "</h1><p>Words of " + name + "</p><h2>More</h2>");
        } else if (std::sscanf(path.c_str(), "/slow/%d/%255[^/]", &milliseconds, name) == 2) {
            if (server_.Linger(connection, milliseconds)) {
                SendPage(connection, Page(name, "#40c040"));
            }
        } else if (path == "/hang") {
            while (server_.Linger(connection, 500)) {
            }
        } else if (path == "/private") {
            LoopbackServer::Respond(connection, "401 Unauthorized", "text/html", "<!DOCTYPE html><p>No",
                                    "WWW-Authenticate: Basic realm=\"Staff\"\r\n");
        } else if (std::sscanf(path.c_str(), "/missing/%255[^/]", name) == 1) {
            LoopbackServer::Respond(connection, "404 Not Found", "text/html; charset=utf-8",
                                    Page(name, "#40c0c0"));
        } else if (std::sscanf(path.c_str(), "/never/%255[^/]", name) == 1) {
            // Enough bytes at once for the browser to commit the page and show its title,
            // then a trickle under a length that is never reached.
            std::string start = Page(name, "#4040c0");
            start.insert(start.find("</body>"), "<!--" + std::string(4096, '.') + "-->");
            if (!LoopbackServer::Send(connection,
                                      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                                      "Content-Length: " +
                                          std::to_string(start.size() + 100000) + "\r\n\r\n" + start)) {
                return;
            }
            while (server_.Linger(connection, 500) && LoopbackServer::Send(connection, " ")) {
            }
        } else {
            LoopbackServer::Respond(connection, "404 Not Found", "text/html",
                                    "<!DOCTYPE html><p>Not here</p>");
        }
    }

    LoopbackServer server_{[this](const std::string& path, int connection) { Serve(path, connection); }};
};

// The first button with this label in the widget's tree, internal children included
// (the engine's own boxes live inside its view).
Gtk::Button* FindButton(Gtk::Widget& root, const std::string& label) {
    struct Search {
        std::string Label;
        GtkWidget* Found = nullptr;
        static void Visit(GtkWidget* widget, gpointer data) {
            auto* search = static_cast<Search*>(data);
            if (search->Found != nullptr) {
                return;
            }
            if (GTK_IS_BUTTON(widget) && gtk_widget_get_visible(widget)) {
                const char* text = gtk_button_get_label(GTK_BUTTON(widget));
                std::string shown = text != nullptr ? text : "";
                std::erase(shown, '_');
                if (search->Label == shown) {
                    search->Found = widget;
                    return;
                }
            }
            if (GTK_IS_CONTAINER(widget)) {
                gtk_container_forall(GTK_CONTAINER(widget), &Search::Visit, data);
            }
        }
    };
    Search search{label};
    Search::Visit(root.gobj(), &search);
    return search.Found != nullptr ? Glib::wrap(GTK_BUTTON(search.Found)) : nullptr;
}

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class ListCaptureProgram : public ::testing::Test {
protected:
    void SetUp() override {
        StartupOptions options;
        options.InitialAddress = "about:blank";
        options.StoreFile = folder.File("Quoralt.reg");
        application = std::make_unique<QuoraltApplication>(prompts, clock, browser, options);
        application->Window().show();
        Settings& settings = application->CurrentSettings();
        settings.Format = OutputFormat::Pdf;
        settings.Automatically = true;
        settings.Manually = false;
        settings.Path = folder.Path();
        settings.PDFPaperSize = 0;
        // Let the start-up navigation settle before the list begins.
        PumpUntil([] { return false; }, std::chrono::seconds(1));
        Probe(application->Window()).NewPdfAction().Execute();
        ASSERT_TRUE(application->Output().Document().IsOpen());
        pdf = application->Output().Document().FileName();
    }
    void TearDown() override {
        application.reset();
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }

    void RunList(const std::string& text) {
        const std::string list = folder.File("list.txt");
        WriteWholeFile(list, text);
        prompts.FileAnswers.push_back(list);
        Probe(application->Window()).GrabFromListAction().Execute();
    }

    void ClosePdf() {
        prompts.YesNoAnswers.push_back(true);
        Probe(application->Window()).ClosePdfAction().Execute();
    }

    Lines LogLines() const { return SplitLines(application->Window().LogPanelText()); }
    int LinesStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : LogLines()) {
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    std::string PageCount() const { return RunCommand("qpdf --show-npages " + Quoted(pdf)).Output; }

    TempFolder folder;
    ListPages server;
    ScriptedPrompts prompts;
    GlibTimerClock clock;
    WebKitPageBrowser browser{"about:blank"};
    std::unique_ptr<QuoraltApplication> application;
    std::string pdf;
};

// A list of real outcomes: only pages that a server answered become pages, in list
// order and each under its own title; the log names every address that gave none, and why.
TEST_F(ListCaptureProgram, OnlyAnsweredAddressesBecomePagesAndTheOthersAreLoggedWithTheirReason) {
    application->CurrentSettings().DownloadTimeout = 5;  // download time-out in seconds
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gone";
    const std::string hanging = server.Url("/hang");
    const auto start = std::chrono::steady_clock::now();
    RunList(server.Url("/page/First") + "\n" + refused + "\n" + hanging + "\n" +
            server.Url("/missing/Absent") + "\n" + server.Url("/page/Last") + "\n");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
    EXPECT_EQ(Probe(application->Window()).GrabFromListAction().Caption(), "Grab from list");
    EXPECT_FALSE(Probe(application->Window()).ListWaitNotice().get_visible());

    Lines added;
    Lines failed;
    for (const std::string& line : LogLines()) {
        if (line.rfind("Page ", 0) == 0) {
            added.push_back(line);
        } else if (line.rfind("Webpage could not be grabbed (", 0) == 0) {
            failed.push_back(line);
        }
    }
    const std::string log = application->Window().LogPanelText();
    EXPECT_EQ(added, (Lines{"Page First has been added to PDF file", "Page Absent has been added to PDF file",
                            "Page Last has been added to PDF file"}))
        << log;
    ASSERT_EQ(failed.size(), 2u) << log;
    EXPECT_EQ(failed[0],
              "Webpage could not be grabbed (The page could not be loaded: Could not connect to "
              "127.0.0.1: Connection refused) : " +
                  refused);
    EXPECT_EQ(failed[1], "Webpage could not be grabbed (No answer within 5 s) : " + hanging);
    // The hanging address ends at its 5 s limit. A hang guard, not a speed test.
    EXPECT_LT(seconds, 20.0);

    ClosePdf();
    EXPECT_EQ(RunCommand("qpdf --check " + Quoted(pdf) + " >/dev/null").ExitCode, 0);
    ASSERT_EQ(PageCount(), "3\n");
    // The pages in list order, told apart by the served pages' colours.
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 1), 0xc0, 0x40, 0x40));
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 2), 0x40, 0xc0, 0xc0));
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 3), 0xc0, 0x40, 0x40));
}

// A page that streams for ever is taken as it stands at the time-out; the blank page and
// an empty line give nothing and say so.
TEST_F(ListCaptureProgram, AStreamingPageIsTakenAtTheTimeOutAndLinesWithoutAPageAreSaid) {
    application->CurrentSettings().DownloadTimeout = 3;
    const std::string endless = server.Url("/never/Endless");
    RunList(endless + "\nabout:blank\n\n" + server.Url("/page/Last"));
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
    const Lines log = LogLines();
    const auto logged = [&log](const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    };
    const std::string text = application->Window().LogPanelText();
    EXPECT_TRUE(
        logged("Webpage did not complete in time, grabbing it as it stands (captured while still loading "
               "after 3 s) : " +
               endless))
        << text;
    EXPECT_TRUE(
        logged("Webpage could not be grabbed (The page is blank (about:blank); nothing to capture) : "
               "about:blank"))
        << text;
    EXPECT_TRUE(logged("Webpage could not be grabbed (No address to go to) : ")) << text;
    EXPECT_EQ(LinesStartingWith("Page "), 2) << text;
    ClosePdf();
    ASSERT_EQ(PageCount(), "2\n");
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 1), 0x40, 0x40, 0xc0));
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 2), 0xc0, 0x40, 0x40));
}

// Each page of the list keeps its text, and is a bookmark with its headings under it.
TEST_F(ListCaptureProgram, EachPageOfTheListIsSearchableAndABookmark) {
    RunList(server.Url("/doc/One") + "\n" + server.Url("/doc/Two") + "\n" + server.Url("/doc/Three") + "\n");
    ClosePdf();
    ASSERT_EQ(PageCount(), "3\n");
    const std::string outline =
        RunCommand("qpdf --json --json-key=outlines " + Quoted(pdf) +
                   R"jq( | jq -r 'def entry: "\(.title)(" + ([.kids[] | entry] | join(",")) + ")";
                                  [.outlines[] | entry] | join(",")')jq")
            .Output;
    EXPECT_EQ(outline, "One(About One(More())),Two(About Two(More())),Three(About Three(More()))\n");
    const std::string text = RunCommand("pdftotext " + Quoted(pdf) + " -").Output;
    std::size_t at = 0;
    for (const char* words : {"Words of One", "Words of Two", "Words of Three"}) {
        at = text.find(words, at);
        EXPECT_NE(at, std::string::npos) << words << " in\n" << text;
    }
}

// A site's sitemap.xml is a list as well: its pages in its order.
TEST_F(ListCaptureProgram, ASitemapIsTakenAsTheList) {
    RunList(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n"
        "  <url><loc>" +
        server.Url("/doc/One") + "</loc><lastmod>2026-12-01</lastmod></url>\n  <url><loc>" +
        server.Url("/doc/Two") + "</loc></url>\n</urlset>\n");
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
    EXPECT_EQ(LinesStartingWith("Page "), 2) << application->Window().LogPanelText();
    ClosePdf();
    ASSERT_EQ(PageCount(), "2\n");
    const std::string text = RunCommand("pdftotext " + Quoted(pdf) + " -").Output;
    EXPECT_LT(text.find("Words of One"), text.find("Words of Two")) << text;
}

TEST_F(ListCaptureProgram, AHostileListEndsFastWithAPageForEveryGoodAddressAndALineForEveryBadOne) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/gone";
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
    // The pages that load: the two good ones and the long one; neither the refused port
    // nor the barred one gives a page.
    EXPECT_EQ(LinesStartingWith("Page First has been added"), 1) << application->Window().LogPanelText();
    EXPECT_EQ(LinesStartingWith("Page Long has been added"), 1);
    EXPECT_EQ(LinesStartingWith("Page Last has been added"), 1);
    EXPECT_EQ(LinesStartingWith("Page "), 3);
    EXPECT_EQ(LinesStartingWith("Webpage could not be grabbed (The address is not allowed (blocked port)) : "
                                "http://127.0.0.1:9/"),
              1);
    // No line waits out the 120 s limit. A hang guard, not a speed test.
    EXPECT_LT(seconds, 60.0);
    EXPECT_EQ(Probe(application->Window()).GrabFromListAction().Caption(), "Grab from list");
}

// "Stop!" and the tool bar's Stop end the wait for the page being loaded at once, whether
// its server never answers or it streams for ever: it is not saved, and the list ends.
TEST_F(ListCaptureProgram, StopEndsTheWaitForThePageBeingLoadedAndTheList) {
    struct Case {
        const char* Name;
        std::string Third;
        bool ToolBar;
    };
    for (const Case& c : {Case{"Stop! on a server that never answers", "/hang", false},
                          Case{"the tool bar's Stop on an endless page", "/never/Third", true}}) {
        SCOPED_TRACE(c.Name);
        if (!application->Session().State().PdfOpen) {
            Probe(application->Window()).NewPdfAction().Execute();
            pdf = application->Output().Document().FileName();
        }
        MainWindow& mainWindow = application->Window();
        const std::string third = server.Url(c.Third);
        std::optional<std::chrono::steady_clock::time_point> stoppedAt;
        sigc::connection watcher = Glib::signal_timeout().connect(
            [&] {
                // Pressed a moment after the third address began.
                if (!stoppedAt && application->Session().State().Waiting &&
                    application->Output().Document().PageCount() == 2) {
                    stoppedAt = std::chrono::steady_clock::now();
                    if (c.ToolBar) {
                        mainWindow.OnStopClicked();
                    } else {
                        Probe(mainWindow).GrabFromListAction().Execute();
                    }
                }
                return !stoppedAt;
            },
            500);
        RunList(server.Url("/page/First") + "\n" + server.Url("/page/Second") + "\n" + third + "\n" +
                server.Url("/page/Fourth") + "\n");
        watcher.disconnect();
        ASSERT_TRUE(stoppedAt.has_value());
        EXPECT_LT(std::chrono::steady_clock::now() - *stoppedAt, std::chrono::seconds(2));
        EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
        const Lines log = LogLines();
        EXPECT_EQ(log.back(), "Grab from list stopped; not grabbed : " + third) << mainWindow.LogPanelText();
        EXPECT_FALSE(Probe(mainWindow).ListWaitNotice().get_visible());
        EXPECT_EQ(Probe(mainWindow).GrabFromListAction().Caption(), "Grab from list");
        ClosePdf();
        ASSERT_EQ(PageCount(), "2\n");
        EXPECT_TRUE(NearColour(TopLeftColour(pdf, 2), 0xc0, 0x40, 0x40));
    }
}

TEST_F(ListCaptureProgram, WhileAListRunsOnlyItsStopIsAvailable) {
    MainWindow& mainWindow = application->Window();
    auto probe = Probe(mainWindow);
    bool settingsShown = false;
    application->SettingsWindow().signal_show().connect([&] {
        settingsShown = true;
        Glib::signal_idle().connect_once([&] { application->SettingsWindow().response(0); });
    });
    struct Seen {
        bool Save, NewPdf, ClosePdf, Settings, Go, Stop;
        bool ClosePdfRan, PdfOpenAfter, StopRan;
    };
    std::optional<Seen> seen;
    sigc::connection watcher = Glib::signal_timeout().connect(
        [&] {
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
            prompts.YesNoAnswers.push_back(true);
            now.ClosePdfRan = probe.ClosePdfAction().Execute();
            now.PdfOpenAfter = application->Session().State().PdfOpen;
            now.StopRan = probe.GrabFromListAction().Execute();
            seen = now;
            return false;
        },
        10);
    RunList(server.Url("/page/First") + "\n" + server.Url("/slow/1500/Second") + "\n" +
            server.Url("/page/Third") + "\n");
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
    // Stop ends the list at once, without the page it waited for.
    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : "), 2);
    EXPECT_FALSE(application->Output().ListRunning());
    EXPECT_TRUE(probe.SettingsMenuItem().is_sensitive());
    ClosePdf();
    EXPECT_EQ(PageCount(), "1\n");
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
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_FALSE(application->Output().ListRunning());
    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : "), 2);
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

// "Grab now!" while a typed address has shown nothing of its own captures the page on
// show, under that page's own address and title, never under the one still loading.
TEST_F(ListCaptureProgram, GrabNowBeforeANewAddressAnswersKeepsTheShownPageUnderItsOwnAddress) {
    MainWindow& mainWindow = application->Window();
    auto probe = Probe(mainWindow);
    const std::string first = server.Url("/page/First");
    probe.AddressEntry().set_text(first);
    mainWindow.OnGoClicked();
    ASSERT_TRUE(PumpUntil([&] { return mainWindow.PageReady() && mainWindow.PageTitle() == "First"; },
                          std::chrono::seconds(20)));
    const std::string hanging = server.Url("/hang");
    probe.AddressEntry().set_text(hanging);
    mainWindow.OnGoClicked();
    PumpUntil([] { return false; }, std::chrono::milliseconds(700));

    mainWindow.OnGrabNowClicked();
    EXPECT_EQ(mainWindow.AddressText(), first);
    EXPECT_EQ(mainWindow.PageTitle(), "First");
    EXPECT_TRUE(probe.SaveAction().Execute());
    const std::string log = mainWindow.LogPanelText();
    EXPECT_NE(log.find("Page First has been added to PDF file"), std::string::npos) << log;
    EXPECT_EQ(log.find(hanging), std::string::npos) << log;
    mainWindow.OnStopClicked();
    ClosePdf();
    ASSERT_EQ(PageCount(), "1\n");
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 1), 0xc0, 0x40, 0x40));
}

// The engine's sign-in box takes the window's default button with it; Enter in the address
// field must still load the address typed there.
TEST_F(ListCaptureProgram, EnterLoadsTheAddressAfterTheSignInBoxWasCancelled) {
    MainWindow& mainWindow = application->Window();
    auto probe = Probe(mainWindow);
    probe.AddressEntry().set_text(server.Url("/private"));
    mainWindow.OnGoClicked();
    Gtk::Button* cancel = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (cancel = FindButton(mainWindow, "Cancel")) != nullptr; },
                          std::chrono::seconds(20)))
        << "the sign-in box did not show";
    cancel->clicked();
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));

    const std::string next = server.Url("/page/Next");
    probe.AddressEntry().set_text(next);
    probe.AddressEntry().grab_focus();
    probe.AddressEntry().activate();  // what Enter does in the field
    EXPECT_TRUE(PumpUntil([&] { return mainWindow.PageTitle() == "Next"; }, std::chrono::seconds(20)))
        << mainWindow.Browser().LocationURL();
}

// The save dialog's "*.PDF" filter must show the PDF files there are, in any letter case.
TEST(FileDialogFilters, PatternsMatchInAnyLetterCase) {
    EXPECT_EQ(CaseInsensitiveGlob("*.PDF"), "*.[pP][dD][fF]");
    EXPECT_EQ(CaseInsensitiveGlob("*"), "*");
    const auto filter = Gtk::FileFilter::create();
    filter->add_pattern(CaseInsensitiveGlob("*.PDF"));
    for (const auto& [name, shown] :
         {std::pair{"a.pdf", true}, {"B.PDF", true}, {"c.Pdf", true}, {"d.jpg", false}}) {
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name;
        EXPECT_EQ(gtk_file_filter_filter(filter->gobj(), &info) != FALSE, shown) << name;
    }
}

}  // namespace
}  // namespace quoralt
