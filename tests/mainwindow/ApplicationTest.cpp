/*
 * Starts the whole program object inside the test process and follows it from stored settings
 * through page loading and capture to saved files and exit. The fixture owns the settings store,
 * the scripted answers and the hand-driven clock, and builds the application on top of them with
 * either a fake browser or a real WebKit one. Tests with the fake fire page events themselves;
 * tests with WebKit pump the main loop until the window's PageReady flag is set. A stored setting
 * has to be written before Start, and the application has to be destroyed before the browser it
 * was given. Results are checked from outside where possible: the store's text, the files in the
 * output folder, and tools such as qpdf and djpeg.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "app/mainwindow/ManualTimerClock.h"
#include "app/mainwindow/QuoraltApplication.h"
#include "app/mainwindow/WebKitPageBrowser.h"
#include "app/settings/ProgramFolders.h"
#include "app/settings/Settings.h"
#include "base/Version.h"
#include "capture/SurfaceCopy.h"
#include "image/readers/ImageReaders.h"
#include "tests/mainwindow/FakePageBrowser.h"
#include "tests/support/AboutDialogProbe.h"
#include "tests/support/GuiPump.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/SettingsDialogProbe.h"

namespace quoralt {
namespace {

using testing::ClosedPort;
using testing::Probe;
using testing::PumpEvents;
using testing::PumpUntil;
using testing::ScriptedPrompts;

namespace fs = std::filesystem;

// A missing file gives an empty string, so a search in it fails as an ordinary expectation that
// can print the text. Binary mode keeps line ends as they are on disk.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The store in the temporary configuration folder the test main set up.
class ApplicationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        store = SettingsStoreFile();
        // Must come before the remove below: if the store were outside the temporary configuration
        // folder, the test stops here and the user's own settings stay untouched.
        ASSERT_EQ(store.rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u) << store;
        fs::remove(store);
    }
    // The application goes first, while the prompts, the clock and any browser held by a derived
    // fixture are still alive. Events it left in the queue are then run off before the next test.
    void TearDown() override {
        application.reset();
        PumpEvents();
        fs::remove(store);
    }
    // Takes the browser by reference and does not own it, so the caller keeps it alive until the
    // application is reset.
    void Start(PageBrowser& browser, const std::string& address = "http://127.0.0.1:9/start") {
        StartupOptions options;
        options.InitialAddress = address;
        application = std::make_unique<QuoraltApplication>(prompts, clock, browser, options);
        application->Window().show();
        PumpEvents();
    }
    // Window::close only queues the delete event, so the exit question is asked and answered while
    // the events are pumped. Scripted answers must therefore be set before this call.
    void RequestClose() {
        application->Window().close();
        PumpEvents();
    }
    // Checks with ASSERT, which leaves only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void OpenPdfWithOnePage(const fs::path& folder);
    // Replaces the whole store with one main group. Values are given as complete lines, each with
    // its \r\n, and have to be written before Start to have an effect on that run.
    void WriteStore(const std::string& values) {
        fs::create_directories(fs::path(store).parent_path());
        std::ofstream out(store, std::ios::binary);
        out << "Windows Registry Editor Version "
               "5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvessa\\Quoralt]\r\n"
            << values;
    }

    std::string store;
    ScriptedPrompts prompts;
    ManualTimerClock clock;
    FakePageBrowser fakeBrowser;
    // Declared last, so that it would be destroyed before the objects it is built with; TearDown
    // normally resets it earlier still.
    std::unique_ptr<QuoraltApplication> application;
};

using Shutdown = ApplicationFixture;

TEST_F(Shutdown, AnsweringNoWritesNothing) {
    Start(fakeBrowser);
    prompts.YesNoAnswers = {false};
    RequestClose();
    EXPECT_EQ(prompts.Questions, (std::vector<std::string>{"Do you really want to exit ?"}));
    EXPECT_TRUE(application->Window().get_visible());
    // SetUp removed the store, so its absence here means that nothing was written since.
    EXPECT_FALSE(fs::exists(store));
}

TEST_F(Shutdown, AnsweringYesWritesEverySettingEvenWithTheDialogNeverOpened) {
    Start(fakeBrowser);
    prompts.YesNoAnswers = {true};
    RequestClose();
    EXPECT_FALSE(application->Window().get_visible());
    ASSERT_TRUE(fs::exists(store));
    const std::string text = ReadText(store);
    // A selection of the settings a fresh start holds, in their stored form: numbers as eight
    // hexadecimal digits, so a quality of 75 is 0000004b, while the font size is kept as a quoted
    // string.
    for (const char* value :
         {"\"Manually\"=dword:00000000", "\"ManSelection\"=dword:00000001", "\"PDF\"=dword:00000001",
          "\"Quality\"=dword:0000004b", "\"DownloadTimeout\"=dword:00000000", "\"FontSize\"=\"12\"",
          "\"ForegroundColor\"=\"clBlack\""}) {
        EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
    }
}

TEST_F(Shutdown, TheSettingsWrittenAreTheProgramsSettingsAsTheyStand) {
    Start(fakeBrowser);
    // Changed in the live settings without the dialog, so the value can reach the store only if
    // exit writes what the program holds at that moment.
    application->CurrentSettings().DownloadTimeout = 7;
    // One answer for each close request: the first is refused and must leave no store, the second
    // is accepted.
    prompts.YesNoAnswers = {false, true};
    RequestClose();
    EXPECT_FALSE(fs::exists(store));
    RequestClose();
    EXPECT_NE(ReadText(store).find("\"DownloadTimeout\"=dword:00000007"), std::string::npos);
}

// A store's main group, every value of it: a store that lacks one loads none of the
// later groups.
constexpr char StoredMainGroup[] =
    "\"Manually\"=dword:00000000\r\n\"ManSelection\"=dword:00000000\r\n\"AutoSelect\"=dword:00000001\r\n"
    "\"SelX1\"=dword:0000000a\r\n\"SelY1\"=dword:00000014\r\n\"SelX2\"=dword:00001388\r\n"
    "\"SelY2\"=dword:00001388\r\n\"Path\"=\"/tmp/"
    "\"\r\n\"PDF\"=dword:00000000\r\n\"JPG\"=dword:00000001\r\n"
    "\"BMP\"=dword:00000000\r\n\"GIF\"=dword:00000000\r\n\"Automatically\"=dword:00000001\r\n"
    "\"Quality\"=dword:0000004b\r\n\"Header\"=\"\"\r\n\"FontName\"=\"Verdana\"\r\n\"FontSize\"=\"12\"\r\n"
    "\"DownloadTimeout\"=dword:00000005\r\n";

TEST_F(ApplicationFixture, StoredSettingsDriveTheMainWindow) {
    WriteStore(StoredMainGroup);
    Start(fakeBrowser);
    MainWindow& mainWindow = application->Window();
    fakeBrowser.FireDownloadBegin();
    fakeBrowser.FireDownloadComplete();
    // The stored timeout is in seconds and the timer counts milliseconds: 5 becomes 5000.
    EXPECT_EQ(Probe(mainWindow).DownloadTimer().Interval(), 5000u);
    // Moves the manual clock on, so the five seconds pass without a real wait and the page becomes
    // ready.
    clock.Advance(5000);
    ASSERT_TRUE(Probe(mainWindow).Flags().PageReady);
    // The stored corners are 0x0a = 10, 0x14 = 20 and twice 0x1388 = 5000. AutoSelect is on, and
    // the far corner comes back limited to 800 and 1200.
    EXPECT_EQ(Probe(mainWindow).Preview().Selection(), (PixelRect{10, 20, 800, 1200}));
    // JPG chosen: Save and Grab from list on, both PDF commands off.
    EXPECT_TRUE(Probe(mainWindow).SaveAction().Enabled());
    EXPECT_FALSE(Probe(mainWindow).NewPdfAction().Enabled());
    EXPECT_FALSE(Probe(mainWindow).ClosePdfAction().Enabled());
    EXPECT_TRUE(Probe(mainWindow).GrabFromListAction().Enabled());
    EXPECT_TRUE(prompts.Silent());
    // A stored Path is kept as it is.
    EXPECT_EQ(application->CurrentSettings().Path, "/tmp/");
}

TEST_F(ApplicationFixture, TheSettingsDialogEditsACopyThatTheProgramTakesWhenItCloses) {
    Start(fakeBrowser);
    SettingsDialog& dialog = application->SettingsWindow();
    // Starts at a value the test does not expect, so the check for 0 below also proves that the
    // callback ran.
    int timeoutWhileOpen = -1;
    // The menu item does not return until the modal dialog closes, so the edit has to be arranged
    // beforehand. It waits for the dialog to show and then for an idle moment inside the dialog's
    // own loop.
    dialog.signal_show().connect([&] {
        Glib::signal_idle().connect_once([&] {
            Probe(dialog).DownloadTimeoutSpin().set_value(9);
            timeoutWhileOpen = application->CurrentSettings().DownloadTimeout;
            Probe(dialog).OkButton().clicked();
        });
    });
    Probe(application->Window()).SettingsMenuItem().activate();
    // The spin button already stood at 9 when this was read, yet the program's settings still had
    // 0; they take the 9 only after OK.
    EXPECT_EQ(timeoutWhileOpen, 0);
    EXPECT_EQ(application->CurrentSettings().DownloadTimeout, 9);
    EXPECT_TRUE(prompts.Silent());
}

TEST_F(ApplicationFixture, AFreshStartPutsCapturesInThePicturesFolder) {
    Start(fakeBrowser);
    // The test main names this folder in the user-dirs.dirs file it writes, and the program adds
    // the closing slash.
    const std::string pictures = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Pictures/";
    EXPECT_EQ(application->CurrentSettings().Path, pictures);
}

TEST_F(ApplicationFixture, AboutShowsTheStatusBarVersion) {
    Start(fakeBrowser);
    AboutDialog& about = application->About();
    // Close the modal box as soon as it shows.
    about.signal_show().connect(
        [&about] { Glib::signal_idle().connect_once([&about] { about.response(0); }); });
    Probe(application->Window()).AboutQuoraltMenuItem().activate();
    EXPECT_EQ(Probe(about).VersionLabel().get_text(), VersionText);
}

// Starts the program with captures going to folder, and saves its first page into a
// new PDF document there.
void ApplicationFixture::OpenPdfWithOnePage(const fs::path& folder) {
    fs::create_directories(folder);
    Start(fakeBrowser);
    MainWindow& mainWindow = application->Window();
    // Set after Start, which creates the settings object, and before the document is made, whose
    // file goes to this folder. The closing slash is part of the form a Path has.
    application->CurrentSettings().Path = folder.string() + "/";
    // Reports the browser's current location as complete, which is what makes the page ready;
    // neither command below would have a capture to work on without it.
    fakeBrowser.FireDocumentComplete(fakeBrowser.Location);
    ASSERT_TRUE(Probe(mainWindow).Flags().PageReady);
    ASSERT_TRUE(Probe(mainWindow).NewPdfAction().Execute());
    ASSERT_TRUE(application->Session().State().PdfOpen);
    ASSERT_TRUE(Probe(mainWindow).SaveAction().Execute());
}

TEST_F(Shutdown, LeavingWithAnOpenPdfDocumentLeavesAWholeFile) {
    const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "out";
    ASSERT_NO_FATAL_FAILURE(OpenPdfWithOnePage(folder));
    prompts.YesNoAnswers = {true};
    RequestClose();
    // The window is destroyed before the folder is read, so the check sees what is left once the
    // program has let go of everything.
    application->DestroyMainWindow();
    EXPECT_TRUE(prompts.Errors.empty());

    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        documents.push_back(entry.path());
    }
    // Exactly one entry: the document, with no working file left beside it.
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].extension(), ".pdf");
    // qpdf reads the file's structure and returns 0 only if it finds nothing wrong. The quotes
    // keep a path with spaces as one argument.
    const std::string check = "qpdf --check '" + documents[0].string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);
    // The pipe's status is that of grep. The pattern is anchored at both ends, so 1 page passes
    // and 10 or 11 do not.
    const std::string pages = "pdfinfo '" + documents[0].string() + "' | grep -q '^Pages: *1$'";
    EXPECT_EQ(std::system(pages.c_str()), 0);
    fs::remove_all(folder);
}

TEST_F(Shutdown, ADocumentThatCannotBeWrittenAtExitIsToldAndCanBeSavedElsewhere) {
    const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "unwritable";
    const fs::path elsewhere = fs::path(std::getenv("XDG_CONFIG_HOME")) / "elsewhere.pdf";
    ASSERT_NO_FATAL_FAILURE(OpenPdfWithOnePage(folder));
    MainWindow& mainWindow = application->Window();
    // Kept now, because the question asked at exit has to name this file.
    const std::string opened = application->Output().Document().FileName();
    // Root may write into a read-only folder; a folder that is gone takes nothing from anyone.
    fs::remove_all(folder);

    // Exit, then not elsewhere and not without it: the window stays with its pages.
    prompts.YesNoAnswers = {true, false, false};
    RequestClose();
    EXPECT_TRUE(mainWindow.get_visible());
    // The three answers were used up in order: leave, save elsewhere, leave without the file. A
    // later index is read only if all three were asked, hence ASSERT.
    ASSERT_EQ(prompts.Questions.size(), 3u);
    EXPECT_NE(prompts.Questions[1].find(opened), std::string::npos) << prompts.Questions[1];
    EXPECT_EQ(prompts.Questions[2], "Exit without the PDF file? Its 1 page will be lost.");
    // Refusing both ways out keeps the document open, which is what the second exit below relies
    // on to save it.
    EXPECT_TRUE(application->Session().State().PdfOpen);

    // Exit again and save it elsewhere.
    prompts.Questions.clear();
    // Yes to leaving and yes to saving elsewhere; the file name for the second comes from
    // FileAnswers.
    prompts.YesNoAnswers = {true, true};
    prompts.FileAnswers = {elsewhere.string()};
    RequestClose();
    EXPECT_FALSE(mainWindow.get_visible());
    EXPECT_FALSE(application->Session().State().PdfOpen);
    // The page saved before the folder vanished must still be in the new file, so the document is
    // checked for structure here and for its page count below.
    EXPECT_EQ(std::system(("qpdf --check '" + elsewhere.string() + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(std::system(("pdfinfo '" + elsewhere.string() + "' | grep -q '^Pages: *1$'").c_str()), 0);
    EXPECT_TRUE(prompts.Errors.empty());
    fs::remove(elsewhere);
}

// Runs the application on a live WebKit view. The browser belongs to this derived class, and
// TearDown resets the application before the member is destroyed.
class RealBrowser : public ApplicationFixture {
protected:
    WebKitPageBrowser webBrowser{"about:blank"};
};

TEST_F(RealBrowser, AnUnreachableFirstAddressStartsWithoutAMessage) {
    // A port with no listener refuses the connection at once, so the load fails without a wait for
    // the network.
    const std::string address = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    Start(webBrowser, address);
    MainWindow& mainWindow = application->Window();
    // WebKit reports the failed load as a completed (error) document.
    ASSERT_TRUE(PumpUntil([&] { return Probe(mainWindow).Flags().PageReady; }, std::chrono::seconds(30)));
    EXPECT_TRUE(prompts.Silent());
    EXPECT_TRUE(mainWindow.get_visible());
}

// The height of a JPEG file as djpeg decodes it; 0 when it cannot.
int DecodedJpegHeight(const fs::path& file) {
    // With -pnm a colour picture comes out as a P6 file, whose header is text: the mark, then
    // width and height. The first 40 bytes hold it, so the pixels need not be read.
    const std::string command = "djpeg -pnm '" + file.string() + "' 2>/dev/null | head -c 40";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return 0;
    // Two characters and the closing zero, to match the %2s below.
    char magic[3] = {};
    int width = 0;
    int height = 0;
    const int read = std::fscanf(pipe, "%2s %d %d", magic, &width, &height);
    pclose(pipe);
    // For a header of "P6 800 3000" the result is 3000. A greyscale picture starts with P5 and
    // counts as 0, like a file djpeg cannot read.
    return read == 3 && magic[0] == 'P' && magic[1] == '6' ? height : 0;
}

TEST_F(RealBrowser, AFreshStartShowsTheWelcomePageAndSavesItByItsTitle) {
    const fs::path pictures = fs::path(std::getenv("XDG_CONFIG_HOME")) / "Pictures";
    // Emptied first, since the test later expects its own capture to be the only file there.
    fs::remove_all(pictures);
    fs::create_directories(pictures);
    // At a first start the welcome page can complete before the window is on screen.
    application = std::make_unique<QuoraltApplication>(prompts, clock, webBrowser, StartupOptions{});
    // The condition is never met, so this simply runs the main loop for two seconds and lets the
    // page load while the window is still hidden.
    PumpUntil([] { return false; }, std::chrono::seconds(2));
    application->Window().show();
    MainWindow& form = application->Window();
    ASSERT_TRUE(PumpUntil([&] { return Probe(form).Flags().PageReady; }, std::chrono::seconds(30)));
    EXPECT_EQ(Probe(form).AddressEntry().get_text(), WelcomePageAddress());
    EXPECT_EQ(Probe(form).AddressEntry().get_text().substr(0, 7), "file://");
    EXPECT_EQ(webBrowser.LocationName(), "Welcome to Quoralt");
    // The first capture is taken at the view's own width, its words laid out in lines:
    // exactly what a second capture of the same page gives.
    const int viewWidth = webBrowser.Widget().get_allocated_width();
    const int firstWidth = Probe(form).Preview().Image().Width();
    const int firstHeight = Probe(form).Preview().Image().Height();
    EXPECT_EQ(firstWidth, viewWidth);
    // Cleared by hand; otherwise the flag left by the first capture would satisfy the wait below
    // before the second one was made.
    Probe(form).Flags().PageReady = false;
    form.OnGoClicked();
    ASSERT_TRUE(PumpUntil([&] { return Probe(form).Flags().PageReady; }, std::chrono::seconds(30)));
    EXPECT_EQ(Probe(form).Preview().Image().Width(), firstWidth);
    EXPECT_EQ(Probe(form).Preview().Image().Height(), firstHeight);

    application->CurrentSettings().Format = OutputFormat::Jpg;
    // Format was set directly and not through the dialog, so the rule that sets the commands is
    // applied by hand before Save.
    Probe(form).Commands().ApplyRule(false, false);
    ASSERT_TRUE(Probe(form).SaveAction().Execute());
    EXPECT_TRUE(prompts.Silent());
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(pictures)) saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NE(saved[0].filename().string().find("Welcome to Quoralt"), std::string::npos) << saved[0];
    EXPECT_EQ(saved[0].extension(), ".jpg");
    // Measured by an outside decoder. The least height asked for shows that the page was saved in
    // its length and not as a thin strip.
    EXPECT_GT(DecodedJpegHeight(saved[0]), 1000);
    fs::remove_all(pictures);
    // Put back empty: the test main makes this folder only once, for all tests.
    fs::create_directories(pictures);
}

TEST_F(RealBrowser, ALocalPageIsCapturedWholeAtItsScrollSize) {
    const fs::path page = fs::path(std::getenv("XDG_CONFIG_HOME")) / "tall.html";
    {
        std::ofstream out(page);
        out << "<!DOCTYPE html><html><body style=\"margin:8px;background:#ff0000\">"
               "<div style=\"width:300px;height:2500px;background:#0000ff\"></div></body></html>";
    }
    Start(webBrowser, "file://" + page.string());
    MainWindow& mainWindow = application->Window();
    ASSERT_TRUE(PumpUntil([&] { return Probe(mainWindow).Flags().PageReady; }, std::chrono::seconds(30)));
    EXPECT_TRUE(prompts.Silent());
    const RasterImage& image = Probe(mainWindow).Preview().Image();
    // The scrolling element's height: the div and both body margins.
    EXPECT_EQ(image.Height(), 2516);
    // Red margin at the top-left, blue inside the div, near the bottom too.
    const std::uint8_t* margin = image.Pixel(2, 2);
    EXPECT_EQ(margin[2], 255);
    EXPECT_EQ(margin[0], 0);
    // With margins of 8 the div covers x from 8 to 307 and y from 8 to 2507, so (100, 2400) lies
    // inside it and far below the first screen. Index 0 is blue and index 2 red.
    const std::uint8_t* inside = image.Pixel(100, 2400);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(Probe(mainWindow).AddressEntry().get_text(), "file://" + page.string());
    fs::remove(page);
}

// A site that signs in at /login (a cookie for an hour) and records the
// cookies sent with /page.
class SignInSite {
public:
    SignInSite()
        : server_([this](const std::string& path, int connection) {
              if (path == "/login") {
                  testing::LoopbackServer::Respond(connection, "200 OK", "text/html",
                                                   "<title>Signed in</title>Welcome back",
                                                   "Set-Cookie: session=opened; Max-Age=3600; Path=/\r\n");
                  // Ends the request here; falling through would send a second response on the
                  // same connection.
                  return;
              }
              if (path == "/page") {
                  std::lock_guard<std::mutex> lock(mutex_);
                  // Recorded before the response goes out, so a test that has seen the page finish
                  // loading finds the entry in place.
                  cookies_.push_back(testing::LoopbackServer::RequestHeader("Cookie"));
              }
              testing::LoopbackServer::Respond(connection, "200 OK", "text/html",
                                               "<title>Page</title>A page");
          }) {}
    std::string Url(const std::string& path) const { return server_.Url(path); }
    // Returns a copy made under the lock, which the caller can read while the server goes on.
    std::vector<std::string> CookiesSent() {
        std::lock_guard<std::mutex> lock(mutex_);
        return cookies_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> cookies_;
    // Declared last: its handler uses the two members above, so they have to exist before the
    // server starts and outlive it when the site is destroyed.
    testing::LoopbackServer server_;
};

TEST_F(ApplicationFixture, ACookieSetByASiteIsStillSentAfterARestart) {
    // The site data lies in the test's own data folder, not the user's.
    ASSERT_EQ(SiteDataFolder().rfind(std::getenv("XDG_DATA_HOME"), 0), 0u) << SiteDataFolder();
    // Clears the cookies of earlier runs, so one that turns up at /page was set in this test.
    fs::remove_all(SiteDataFolder());
    const SiteDataStore kept{SiteDataStore::Kind::Persistent, SiteDataFolder()};
    SignInSite site;
    // Each round has a browser and an application of its own, standing for one run of the program.
    // What the two rounds share is the store named by kept.
    for (const char* path : {"/login", "/page"}) {
        WebKitPageBrowser browser("about:blank", kept);
        Start(browser, site.Url(path));
        ASSERT_TRUE(PumpUntil([&] { return Probe(application->Window()).Flags().PageReady; },
                              std::chrono::seconds(30)))
            << path;
        // The browser is local to the round and dies at its closing brace, so the application
        // built on it has to go first.
        application.reset();
        PumpEvents();
    }
    // One entry, because /page was asked for once, and the bare name and value, because a browser
    // does not send back Max-Age or Path.
    EXPECT_EQ(site.CookiesSent(), std::vector<std::string>{"session=opened"});
    // On disk, where the next start of the program reads it.
    EXPECT_NE(ReadText(SiteDataFolder() + "/cookies.sqlite").find("opened"), std::string::npos);
}

TEST_F(RealBrowser, FixedAndStickyBoxesOnceInTheSavedBmpAndThePageAsTheUserLeftIt) {
    const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "boxes";
    fs::create_directories(folder);
    const fs::path page = folder / "boxes.html";
    {
        std::ofstream out(page);
        // Holds what makes a long capture hard: boxes fixed to the top and bottom of the view, one
        // that sticks while scrolling, and smooth scrolling, which turns a plain scroll request
        // into an animation.
        out << "<!DOCTYPE html><html><head><style>html{scroll-behavior:smooth}body{margin:0}"
               "header{position:fixed;top:0;left:0;right:0;height:60px;background:#c33}"
               "footer{position:fixed;bottom:0;left:0;right:0;height:40px;background:#33c}"
               ".bar{position:sticky;top:60px;height:30px;background:#3c3}"
               "p{height:400px;margin:0;font:16px sans-serif}p:nth-child(odd){background:#eed}</style></head>"
               "<body><header>Header</header><p>Intro</p><div class=bar>Sticky</div>";
        for (int i = 0; i < 8; ++i) out << "<p>Paragraph " << i << "</p>";
        out << "<footer>Footer</footer></body></html>";
    }
    Start(webBrowser, "file://" + page.string());
    MainWindow& form = application->Window();
    ASSERT_TRUE(PumpUntil([&] { return Probe(form).Flags().PageReady; }, std::chrono::seconds(30)));
    Settings& settings = application->CurrentSettings();
    settings.Format = OutputFormat::Bmp;
    settings.Path = folder.string() + "/";

    // The user scrolled down, then grabs the page again.
    WebBrowser& layer = webBrowser.Layer();
    // The instant behaviour overrides the page's smooth scrolling, so the position is reached
    // before the grab starts. The comma makes the script's result a plain 0.
    layer.EvaluateScript("scrollTo({top: 1234, behavior: 'instant'}), 0");
    form.OnGrabNowClicked();
    ASSERT_TRUE(Probe(form).Flags().PageReady);
    // Read after the grab: the scroll position, the header's own positioning and its place in the
    // view must all be as they were before it.
    EXPECT_EQ(
        layer.EvaluateScript("scrollY + ' ' + getComputedStyle(document.querySelector('header')).position +"
                             " ' ' + document.querySelector('header').getBoundingClientRect().top"),
        "1234 fixed 0");

    ASSERT_TRUE(Probe(form).SaveAction().Execute());
    EXPECT_TRUE(prompts.Silent());
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The page's own HTML file lies in the same folder, so only the bitmaps are counted.
        if (entry.path().extension() == ".bmp") saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u);
    const RasterImage image = ReadImageFile(saved[0].string());
    // A fresh snapshot of the same page, taken straight from the browser layer, for comparison
    // with the file that went through the preview and the writer.
    const RasterImage reference = SurfaceToRaster(layer.SnapshotFullDocument());
    ASSERT_EQ(image.Width(), reference.Width());
    ASSERT_EQ(image.Height(), reference.Height());
    // Nine paragraphs, the intro and eight from the loop, at 400 each and the sticky bar's 30 make
    // 3630. The fixed header and footer are outside the flow and add nothing.
    EXPECT_EQ(image.Height(), 400 * 9 + 30);
    EXPECT_TRUE(image == reference);
    fs::remove_all(folder);
}

// A page whose script watches the scroll is shown a screen at a time before the
// capture; the user meanwhile sees a still picture of the view, and afterwards the
// live page again, where it was.
TEST_F(RealBrowser, AWatchedPageIsSteppedThroughUnderAStillPicture) {
    const fs::path page = fs::path(std::getenv("XDG_CONFIG_HOME")) / "watched.html";
    {
        std::ofstream out(page);
        out << "<!DOCTYPE html><html><body style=\"margin:0\"><div style=\"height:6000px;"
               "background:linear-gradient(#fff,#00f)\"></div><script>window.deepest = 0;"
               "addEventListener('scroll', () => { deepest = Math.max(deepest, scrollY); });"
               "</script></body></html>";
    }
    bool everCovered = false;
    // The picture is up only while the capture runs, so its state is sampled every 5 ms from the
    // main loop that PumpUntil keeps turning.
    sigc::connection sampler = Glib::signal_timeout().connect(
        [&] {
            everCovered = everCovered || webBrowser.Cover().Shown();
            // Returning true keeps the timer going; it ends only with the disconnect below.
            return true;
        },
        5);
    Start(webBrowser, "file://" + page.string());
    MainWindow& form = application->Window();
    const bool ready = PumpUntil([&] { return Probe(form).Flags().PageReady; }, std::chrono::seconds(30));
    // Before the assertions, since a failed ASSERT leaves the test and the timer refers to its
    // local variable.
    sampler.disconnect();
    ASSERT_TRUE(ready);
    EXPECT_TRUE(everCovered);
    EXPECT_FALSE(webBrowser.Cover().Shown());
    // The script notes the deepest scroll it saw. In a view 800 high a page of 6000 scrolls to
    // 5200 at most, so passing 4000 means it was led well down. The second value shows it back at
    // the top.
    EXPECT_EQ(webBrowser.Layer().EvaluateScript("(deepest > 4000) + ' ' + scrollY"), "true 0");
    EXPECT_EQ(Probe(form).Preview().Image().Height(), 6000);
}

// The page processes this test program started (it is the browser's UI process), at
// any depth, as the sandbox puts one between them; none of anyone else's.
std::vector<int> OurPageProcesses() {
    std::map<int, int> parents;
    std::map<int, std::string> names;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only the folders named by a number are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can end between the listing and this read; it is then left out.
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid ...": the name may hold spaces, so read after the last ')'.
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        // Steps over the bracket and the space after it: for "42 (a b) S 7 ..." the state is S and
        // the parent 7.
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        parents[std::stoi(name)] = parent;
        names[std::stoi(name)] = line.substr(open + 1, close - open - 1);
    }
    std::vector<int> found;
    for (const auto& [pid, name] : names) {
        // Climbs until it meets this process or runs out of parents. One that is not in the map
        // counts as 0, which ends the loop too.
        int up = parents[pid];
        while (up > 1 && up != ::getpid()) up = parents.count(up) ? parents[up] : 0;
        // Linux cuts the name in stat to 15 characters, so the last letters of WebKitWebProcess
        // are missing here.
        if (up == ::getpid() && name.rfind("WebKitWebProces", 0) == 0) found.push_back(pid);
    }
    return found;
}

TEST_F(RealBrowser, APageWhoseProcessEndsDuringItsCaptureIsToldAndTheNextLoadWorks) {
    const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME"));
    const fs::path watched = folder / "ending.html";
    const fs::path next = folder / "next.html";
    {
        // Watched, so its capture steps through it under a still picture: long enough to end it meanwhile.
        std::ofstream(watched) << "<!DOCTYPE html><html><body style=\"margin:0\"><div style=\"height:30000px;"
                                  "background:linear-gradient(#fff,#0f0)\"></div><script>"
                                  "addEventListener('scroll', () => {});</script></body></html>";
        std::ofstream(next) << "<!DOCTYPE html><html><body style=\"margin:0\"><div style=\"height:1500px;"
                               "background:#00f\"></div></body></html>";
    }
    bool ended = false;
    sigc::connection killer = Glib::signal_timeout().connect(
        [&] {
            // The still picture is the sign that the capture is under way, so the process is ended
            // in the middle of it and not while the page is loading.
            if (!ended && webBrowser.Cover().Shown()) {
                // kill comes first in the condition, so each process found gets the signal even
                // after one success, and a later failure does not undo the result.
                for (const int pid : OurPageProcesses()) ended = ::kill(pid, SIGKILL) == 0 || ended;
            }
            // Stops the timer after the first success; left running, it could also end the process
            // that loads the next page.
            return !ended;
        },
        5);
    Start(webBrowser, "file://" + watched.string());
    MainWindow& form = application->Window();
    const std::string said = "The page's process ended";
    // The log text is what is waited for, as PageReady need not come for a page that has ended.
    const bool told = PumpUntil([&] { return Probe(form).LogText().find(said) != std::string::npos; },
                                std::chrono::seconds(60));
    killer.disconnect();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(told) << Probe(form).LogText();
    EXPECT_NE(Probe(form).LogText().find("file://" + watched.string() + ": " + said), std::string::npos);
    // The message box says it too.
    ASSERT_EQ(prompts.Errors.size(), 1u);
    EXPECT_NE(prompts.Errors[0].find(said), std::string::npos) << prompts.Errors[0];
    // The picture must be taken away even though the capture never finished, or it would hide the
    // next page.
    EXPECT_FALSE(webBrowser.Cover().Shown());

    Probe(form).AddressEntry().set_text("file://" + next.string());
    Probe(form).AddressEntry().activate();
    // The flag alone does not say which page it belongs to; the height of 1500 ties it to the
    // second one.
    ASSERT_TRUE(PumpUntil(
        [&] { return Probe(form).Flags().PageReady && Probe(form).Preview().Image().Height() == 1500; },
        std::chrono::seconds(60)))
        << Probe(form).LogText();
    const std::uint8_t* blue = Probe(form).Preview().Image().Pixel(10, 1400);
    EXPECT_EQ(blue[0], 255);
    EXPECT_EQ(blue[2], 0);
}

TEST_F(RealBrowser, APageOverTheStoredCeilingIsCapturedAndSavedAsItsTop) {
    // No selection made when the page comes, so Save writes the whole capture.
    std::string values = StoredMainGroup;
    const std::string autoSelect = "\"AutoSelect\"=dword:00000001";
    // Switches the stored automatic selection off by changing its one digit. The text searched for
    // is part of StoredMainGroup and has to stay spelled the same there, as replace throws when it
    // is not found.
    values.replace(values.find(autoSelect), autoSelect.size(), "\"AutoSelect\"=dword:00000000");
    WriteStore(values + "\"MaxHeight\"=dword:00001388\r\n");  // 5,000
    const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "ceiling";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path page = folder / "tall.html";
    // Red above the ceiling, blue below it: the saved picture holds only red.
    std::ofstream(page) << "<!DOCTYPE html><html><body style=\"margin:0\"><div style=\"height:5000px;"
                           "background:#f00\"></div><div style=\"height:15000px;background:#00f\"></div>"
                           "</body></html>";
    Start(webBrowser, "file://" + page.string());
    MainWindow& form = application->Window();
    ASSERT_TRUE(PumpUntil([&] { return Probe(form).Flags().PageReady; }, std::chrono::seconds(60)));
    const std::string note = "Captured the top of the page: cut at 5,000 of 20,000 px (MaxHeight)";
    // The note counts the page as 5000 + 15000 = 20,000 px, and the same words go to the status
    // bar and to the log.
    EXPECT_EQ(Probe(form).StatusCaption().Text(), note);
    EXPECT_NE(Probe(form).LogText().find(note), std::string::npos) << Probe(form).LogText();

    application->CurrentSettings().Format = OutputFormat::Png;
    application->CurrentSettings().Path = folder.string() + "/";
    Probe(form).Commands().ApplyRule(false, false);
    ASSERT_TRUE(Probe(form).SaveAction().Execute());
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u);
    const RasterImage image = ReadImageFile(saved[0].string());
    // ASSERT, because the rows read below go up to 4999 and exist only at this height.
    ASSERT_EQ(image.Height(), 5000);
    // First, middle and last row. The last is the one that would turn blue if the cut were a row
    // too low or the picture were taken from further down.
    for (const int y : {0, 2500, 4999}) {
        const std::uint8_t* pixel = image.Pixel(10, y);
        EXPECT_EQ(pixel[2], 255) << y;
        EXPECT_EQ(pixel[0], 0) << y;
    }
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quoralt
