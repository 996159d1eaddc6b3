#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/mainwindow/ManualTimerClock.h"
#include "app/mainwindow/QuoraltApplication.h"
#include "app/mainwindow/WebKitPageBrowser.h"
#include "app/settings/Settings.h"
#include "capture/SurfaceCopy.h"
#include "image/readers/ImageReaders.h"
#include "tests/mainwindow/FakePageBrowser.h"
#include "tests/mainwindow/GuiPump.h"
#include "tests/mainwindow/ScriptedPrompts.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;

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
        ASSERT_EQ(store.rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u) << store;
        fs::remove(store);
    }
    void TearDown() override {
        application.reset();
        PumpEvents();
        fs::remove(store);
    }
    void Start(PageBrowser& browser, const std::string& address = "http://127.0.0.1:9/start") {
        StartupOptions options;
        options.InitialAddress = address;
        application = std::make_unique<QuoraltApplication>(prompts, clock, browser, options);
        application->Window().show();
        PumpEvents();
    }
    void RequestClose() {
        application->Window().close();
        PumpEvents();
    }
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
    std::unique_ptr<QuoraltApplication> application;
};

using Shutdown = ApplicationFixture;

TEST_F(Shutdown, AnsweringNoWritesNothing) {
    Start(fakeBrowser);
    prompts.Answers = {false};
    RequestClose();
    EXPECT_EQ(prompts.Questions, (std::vector<std::string>{"Do you really want to exit ?"}));
    EXPECT_TRUE(application->Window().get_visible());
    EXPECT_FALSE(fs::exists(store));
}

TEST_F(Shutdown, AnsweringYesWritesEverySettingEvenWithTheDialogNeverOpened) {
    Start(fakeBrowser);
    prompts.Answers = {true};
    RequestClose();
    EXPECT_FALSE(application->Window().get_visible());
    ASSERT_TRUE(fs::exists(store));
    const std::string text = ReadText(store);
    for (const char* value :
         {"\"Manually\"=dword:00000000", "\"ManSelection\"=dword:00000001", "\"PDF\"=dword:00000001",
          "\"Quality\"=dword:0000004b", "\"DownloadTimeout\"=dword:00000000", "\"FontSize\"=\"12\"",
          "\"ForegroundColor\"=\"clBlack\""}) {
        EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
    }
}

TEST_F(Shutdown, TheSettingsWrittenAreTheControlsAsTheyStand) {
    Start(fakeBrowser);
    application->SettingsWindow().downloadTimeoutSpin_.set_value(7);
    prompts.Answers = {false, true};
    RequestClose();
    EXPECT_FALSE(fs::exists(store));
    RequestClose();
    EXPECT_NE(ReadText(store).find("\"DownloadTimeout\"=dword:00000007"), std::string::npos);
}

TEST_F(ApplicationFixture, StoredSettingsDriveTheMainWindow) {
    WriteStore(
        "\"Manually\"=dword:00000000\r\n\"ManSelection\"=dword:00000000\r\n\"AutoSelect\"=dword:00000001\r\n"
        "\"SelX1\"=dword:0000000a\r\n\"SelY1\"=dword:00000014\r\n\"SelX2\"=dword:00001388\r\n"
        "\"SelY2\"=dword:00001388\r\n\"Path\"=\"/tmp/"
        "\"\r\n\"PDF\"=dword:00000000\r\n\"JPG\"=dword:00000001\r\n"
        "\"BMP\"=dword:00000000\r\n\"GIF\"=dword:00000000\r\n\"Automatically\"=dword:00000001\r\n"
        "\"Quality\"=dword:0000004b\r\n\"Header\"=\"\"\r\n\"FontName\"=\"Verdana\"\r\n\"FontSize\"=\"12\"\r\n"
        "\"DownloadTimeout\"=dword:00000005\r\n");
    Start(fakeBrowser);
    MainWindow& form = application->Window();
    fakeBrowser.FireDownloadBegin();
    fakeBrowser.FireDownloadComplete();
    EXPECT_EQ(form.downloadTimer_.Interval(), 5000u);
    clock.Advance(5000);
    ASSERT_TRUE(form.Flags.PageReady);
    EXPECT_EQ(form.Preview.Selection(), (PreviewSelection{10, 20, 800, 1200}));
    // JPG chosen: Save and Grab from list on, both PDF commands off.
    EXPECT_TRUE(form.saveAction_.Enabled());
    EXPECT_FALSE(form.newPdfAction_.Enabled());
    EXPECT_FALSE(form.closePdfAction_.Enabled());
    EXPECT_TRUE(form.grabFromListAction_.Enabled());
    EXPECT_TRUE(prompts.Silent());
}

TEST_F(ApplicationFixture, AboutShowsTheStatusBarVersion) {
    Start(fakeBrowser);
    AboutDialog& about = application->About();
    // Close the modal box as soon as it shows.
    about.signal_show().connect(
        [&about] { Glib::signal_idle().connect_once([&about] { about.response(0); }); });
    application->Window().aboutQuoraltMenuItem_.activate();
    EXPECT_EQ(about.versionLabel_.get_text(), " Version 1.21 (a)");
}

TEST_F(Shutdown, LeavingWithAnOpenPdfDocumentLeavesAWholeFile) {
    const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "out";
    fs::create_directories(folder);
    Start(fakeBrowser);
    MainWindow& form = application->Window();
    application->SettingsWindow().pathEntry_.set_text(folder.string() + "/");
    fakeBrowser.FireDocumentComplete(fakeBrowser.Location);
    ASSERT_TRUE(form.Flags.PageReady);
    ASSERT_TRUE(form.newPdfAction_.Execute());
    ASSERT_TRUE(form.Flags.PdfOpen);
    ASSERT_TRUE(form.saveAction_.Execute());
    prompts.Answers = {true};
    RequestClose();
    application->DestroyMainWindow();
    EXPECT_TRUE(prompts.Errors.empty());

    std::vector<fs::path> documents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        documents.push_back(entry.path());
    }
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].extension(), ".pdf");
    const std::string check = "qpdf --check '" + documents[0].string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);
    const std::string pages = "pdfinfo '" + documents[0].string() + "' | grep -q '^Pages: *1$'";
    EXPECT_EQ(std::system(pages.c_str()), 0);
    fs::remove_all(folder);
}

// A port nothing listens on: bound once, then released.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class RealBrowser : public ApplicationFixture {
protected:
    WebKitPageBrowser webBrowser{"about:blank"};
};

TEST_F(RealBrowser, AnUnreachableFirstAddressStartsWithoutAMessage) {
    const std::string address = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    Start(webBrowser, address);
    MainWindow& form = application->Window();
    // WebKit reports the failed load as a completed (error) document.
    ASSERT_TRUE(PumpUntil([&] { return form.Flags.PageReady; }, std::chrono::seconds(30)));
    EXPECT_TRUE(prompts.Silent());
    EXPECT_TRUE(form.get_visible());
}

TEST_F(RealBrowser, ALocalPageIsCapturedWholeAtItsScrollSize) {
    const fs::path page = fs::path(std::getenv("XDG_CONFIG_HOME")) / "tall.html";
    {
        std::ofstream out(page);
        out << "<!DOCTYPE html><html><body style=\"margin:8px;background:#ff0000\">"
               "<div style=\"width:300px;height:2500px;background:#0000ff\"></div></body></html>";
    }
    Start(webBrowser, "file://" + page.string());
    MainWindow& form = application->Window();
    ASSERT_TRUE(PumpUntil([&] { return form.Flags.PageReady; }, std::chrono::seconds(30)));
    EXPECT_TRUE(prompts.Silent());
    const RasterImage& image = form.Preview.Image();
    // The scrolling element's height: the div and both body margins.
    EXPECT_EQ(image.Height(), 2516);
    // Red margin at the top-left, blue inside the div, near the bottom too.
    const std::uint8_t* margin = image.Pixel(2, 2);
    EXPECT_EQ(margin[2], 255);
    EXPECT_EQ(margin[0], 0);
    const std::uint8_t* inside = image.Pixel(100, 2400);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(form.addressEntry_.get_text(), "file://" + page.string());
    fs::remove(page);
}

TEST_F(RealBrowser, FixedAndStickyBoxesOnceInTheSavedBmpAndThePageAsTheUserLeftIt) {
    const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "boxes";
    fs::create_directories(folder);
    const fs::path page = folder / "boxes.html";
    {
        std::ofstream out(page);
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
    ASSERT_TRUE(PumpUntil([&] { return form.Flags.PageReady; }, std::chrono::seconds(30)));
    SettingsDialog& settings = application->SettingsWindow();
    settings.bmpRadio_.set_active(true);
    settings.pathEntry_.set_text(folder.string() + "/");

    // The user scrolled down, then grabs the page again.
    WebBrowser& layer = webBrowser.Layer();
    layer.EvaluateScript("scrollTo({top: 1234, behavior: 'instant'}), 0");
    form.OnGrabNowClicked();
    ASSERT_TRUE(form.Flags.PageReady);
    EXPECT_EQ(
        layer.EvaluateScript("scrollY + ' ' + getComputedStyle(document.querySelector('header')).position +"
                             " ' ' + document.querySelector('header').getBoundingClientRect().top"),
        "1234 fixed 0");

    ASSERT_TRUE(form.saveAction_.Execute());
    EXPECT_TRUE(prompts.Silent());
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".bmp") saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u);
    const RasterImage image = ReadImageFile(saved[0].string());
    const RasterImage reference = SurfaceToRaster(layer.SnapshotFullDocument());
    ASSERT_EQ(image.Width(), reference.Width());
    ASSERT_EQ(image.Height(), reference.Height());
    EXPECT_EQ(image.Height(), 400 * 9 + 30);
    EXPECT_TRUE(image == reference);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace quoralt
