// Grab from list in the real program: the three windows, WebKit and the real timers,
// against pages served on 127.0.0.1. Dialogs are answered through the prompts interface.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/dialogs/SettingsDialog.h"
#include "app/mainwindow/QuoraltApplication.h"
#include "app/mainwindow/Timer.h"
#include "app/mainwindow/WebKitPageBrowser.h"
#include "controls/prompts/GtkPrompts.h"
#include "tests/output/OutputFakes.h"

namespace quoralt {
namespace {

using namespace quoralt::testing;
using Lines = std::vector<std::string>;

// The page server script as a child process; it ends when its standard input closes.
class PageServer {
public:
    PageServer() {
        int toChild[2];
        int fromChild[2];
        // Close-on-exec, so that the browser's own processes do not hold the server's input open.
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            const std::string script = QUORALT_OUTPUT_TEST_DIR "/list_pages_server.py";
            ::execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        std::string port;
        char c = 0;
        while (::read(fromChild[0], &c, 1) == 1 && c != '\n') {
            port += c;
        }
        ::close(fromChild[0]);
        port_ = std::atoi(port.c_str());
    }
    ~PageServer() {
        ::close(input_);
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

Lines SplitLines(const std::string& text) {
    Lines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool PumpUntil(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        if (!g_main_context_iteration(nullptr, FALSE)) {
            g_usleep(2000);
        }
    }
    return true;
}

class ListCaptureProgram : public ::testing::Test {
protected:
    void SetUp() override {
        StartupOptions options;
        options.InitialAddress = "about:blank";
        options.StoreFile = folder.File("Quoralt.reg");
        application = std::make_unique<QuoraltApplication>(prompts, clock, browser, options);
        application->Window().show();
        SettingsDialog& settings = application->SettingsWindow();
        settings.pdfRadio_.set_active(true);
        settings.automaticNamesRadio_.set_active(true);
        settings.pathEntry_.set_text(folder.Path());
        settings.paperSizeCombo_.set_active(0);
        // Let the start-up navigation settle before the list begins.
        PumpUntil([] { return false; }, std::chrono::seconds(1));
        application->Window().newPdfAction_.Execute();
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
        application->Window().grabFromListAction_.Execute();
    }

    void ClosePdf() {
        prompts.YesNoAnswers.push_back(true);
        application->Window().closePdfAction_.Execute();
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
    PageServer server;
    ScriptedPrompts prompts;
    GlibTimerClock clock;
    WebKitPageBrowser browser{"about:blank"};
    std::unique_ptr<QuoraltApplication> application;
    std::string pdf;
};

TEST_F(ListCaptureProgram, EveryKindOfAddressEndsItsWaitAndTheListMakesAValidPdf) {
    application->SettingsWindow().downloadTimeoutSpin_.set_value(5);  // download time-out in seconds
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
    RunList(addresses[0] + "\n" + addresses[1] + "\r\n" + addresses[2] + "\n" + addresses[3] + "\n" +
            addresses[4] + "\n" + addresses[5] + "\n" + addresses[6]);
    EXPECT_EQ(application->Window().grabFromListAction_.Caption(), "Grab from list");
    EXPECT_FALSE(application->Window().listWaitNotice_.get_visible());
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();

    const Lines log = LogLines();
    Lines grabbed;
    for (const std::string& address : addresses) {
        grabbed.push_back("Grabbing webpage from list : " + address);
    }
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
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 2), 0xc0, 0x40, 0x40));
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 4), 0x40, 0x40, 0xc0));  // page 3 is the error page
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 5), 0xc0, 0x40, 0x40));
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
    // The pages that load: the two good ones, the long one and the refused port's error page.
    EXPECT_EQ(LinesStartingWith("Page First has been added"), 1) << application->Window().LogPanelText();
    EXPECT_EQ(LinesStartingWith("Page Long has been added"), 1);
    EXPECT_EQ(LinesStartingWith("Page Last has been added"), 1);
    // No line waits out the 120 s limit. A hang guard, not a speed test.
    EXPECT_LT(seconds, 60.0);
    EXPECT_EQ(application->Window().grabFromListAction_.Caption(), "Grab from list");
}

TEST_F(ListCaptureProgram, StopWhilePageThreeLoadsEndsTheRunAfterPageThree) {
    MainWindow& form = application->Window();
    // The tool bar's Stop, pressed once page 3 has begun to show.
    bool stopped = false;
    const sigc::connection watcher = Glib::signal_timeout().connect(
        [&] {
            if (!stopped && form.Browser().LocationName() == "Third") {
                stopped = true;
                form.OnStopClicked();
            }
            return !stopped;
        },
        20);
    RunList(server.Url("/page/First") + "\n" + server.Url("/page/Second") + "\n" +
            server.Url("/never/Third") + "\n" + server.Url("/page/Fourth") + "\n" +
            server.Url("/page/Fifth") + "\n");
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(prompts.Errors.empty()) << prompts.Errors.front();
    EXPECT_EQ(LinesStartingWith("Grabbing webpage from list : "), 3);
    EXPECT_EQ(LinesStartingWith("Page "), 3) << application->Window().LogPanelText();

    ClosePdf();
    ASSERT_EQ(PageCount(), "3\n");
    EXPECT_TRUE(NearColour(TopLeftColour(pdf, 3), 0x40, 0x40, 0xc0));  // the page being loaded
}

TEST_F(ListCaptureProgram, ClosingTheWindowDuringAListEndsItAndKeepsThePages) {
    MainWindow& form = application->Window();
    prompts.YesNoAnswers.push_back(true);  // "Do you really want to exit ?"
    bool closed = false;
    const sigc::connection watcher = Glib::signal_timeout().connect(
        [&] {
            if (!closed && form.Browser().LocationName() == "Endless") {
                closed = true;
                form.close();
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

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    const auto toolkit = Gtk::Application::create("org.quoralt.outputtests", Gio::APPLICATION_NON_UNIQUE);
    return RUN_ALL_TESTS();
}
