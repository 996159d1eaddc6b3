// quoralt-grab --gallery: the page of a run with a captured page, a failed address and
// a changed page, opened in our own engine and driven as a user drives it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/HiddenBrowser.h"
#include "capture/MainLoopWait.h"
#include "image/readers/ImageReaders.h"
#include "tests/grab/GrabPages.h"
#include "tests/grab/ToolRun.h"

namespace quoralt {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
using grabtest::RunGrabTool;
using grabtest::ToolResult;

// An article page: a dark header, lines of text, a picture box on the right. Two of
// them with other words look alike; the news block's colour is what changes.
std::string ArticlePage(const std::string& title, const std::string& words, const std::string& news) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{margin:0;font:16px sans-serif}header{height:80px;background:#234}"
           "p{margin:20px 60px;width:500px}#pic{position:absolute;left:700px;top:120px;width:400px;"
           "height:400px;background:" +
           news + "}</style></head><body><header></header><p>" + words + "</p><p>" + words + "</p><p>" +
           words + "</p><div id=\"pic\"></div></body></html>";
}

// A page of another layout: a grid of cards.
std::string CardsPage() {
    std::string cards;
    for (int i = 0; i < 6; ++i) {
        cards += "<div style=\"float:left;width:360px;height:300px;margin:30px;background:#8a4\"></div>";
    }
    return "<!DOCTYPE html><html><head><title>Cards</title></head><body style=\"margin:0;background:#fff\">" +
           cards + "</body></html>";
}

class GrabGallery : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quoralt-grab-gallery-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run_.WorkingFolder = dir_.string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The same four addresses each run, so [n] names a page the same way.
    Args Addresses() const {
        return {pages_.Url("/first"), "http://127.0.0.1:" + std::to_string(grabtest::ClosedPort()) + "/",
                pages_.Url("/watched"), pages_.Url("/second")};
    }

    ToolResult Grab(const std::string& folder, Args more) {
        Args arguments{"--output-dir", folder, "--name", "[n]", "--format", "png", "--viewport", "1200x800"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const Args addresses = Addresses();
        arguments.insert(arguments.end(), addresses.begin(), addresses.end());
        return RunGrabTool(arguments, run_);
    }

    fs::path dir_;
    grabtest::ToolRunOptions run_;
    grabtest::GrabPages pages_;
};

TEST_F(GrabGallery, PicturesLoadFiltersAndSliderWorkInOurEngine) {
    pages_.AddPage("/first",
                   ArticlePage("First <b>story</b>", "Words of the first story, a few lines long.", "#36c"));
    pages_.AddPage("/second", ArticlePage("Second story", "Other words, for the second story here.", "#36c"));
    pages_.AddPage("/watched", CardsPage());
    ASSERT_EQ(Grab("before", {"--disable-animations"}).ExitCode, 1);
    pages_.AddPage("/watched",
                   CardsPage() +
                       "<div style=\"position:absolute;left:40px;top:40px;width:300px;height:200px;"
                       "background:#c33\"></div>");
    const ToolResult after = Grab("after", {"--compare-with", "before", "--gallery", "after/index.html"});
    ASSERT_EQ(after.ExitCode, 1) << after.Err;  // the failed address keeps its status
    ASSERT_TRUE(fs::exists(dir_ / "after/index.html")) << after.Err;
    // Thumbnails beside the files, small, read by an independent decoder.
    for (const char* name : {"1", "3", "4"}) {
        const RasterImage thumbnail =
            ReadImageFile((dir_ / "after" / (std::string(name) + ".thumb.png")).string());
        EXPECT_EQ(thumbnail.Width(), 320) << name;
        EXPECT_GT(thumbnail.Height(), 200) << name;  // the top 1200 x 800 or more of the page
        EXPECT_LE(thumbnail.Height(), 240) << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "after/2.thumb.png"));

    HiddenBrowser hidden(1280, 1000);
    WebBrowser& browser = hidden.Browser();
    bool complete = false;
    browser.signal_document_complete().connect([&](const std::string&) { complete = true; });
    browser.Navigate("file://" + (dir_ / "after/index.html").string());
    ASSERT_TRUE(RunMainLoopUntil([&] { return complete; }, std::chrono::seconds(30)));
    const auto run = [&](const std::string& script) { return browser.EvaluateScript(script); };
    const std::string visible =
        "Array.from(document.querySelectorAll('.card')).filter(c => !c.hidden).map(c => c.dataset.n).join()";

    EXPECT_EQ(run(visible), "1,2,3,4");
    // The title is text, not markup.
    EXPECT_EQ(run("document.querySelector('.card .title').textContent"), "First <b>story</b>");
    EXPECT_EQ(run("document.querySelectorAll('.card b').length"), "0");
    EXPECT_NE(run("document.querySelector('[data-n=\"2\"] .message').textContent"), "");
    EXPECT_NE(run("document.querySelector('[data-n=\"3\"] .change').textContent").find("changed "),
              std::string::npos);

    // Every picture loads, the before, after and difference pictures once opened.
    run("document.querySelectorAll('details').forEach(d => d.open = true); 0");
    const std::string broken = browser.CallAsyncScript(
        "const images = Array.from(document.images);"
        "for (const image of images) {"
        "  image.scrollIntoView();"
        "  await new Promise(done => image.complete ? done() : (image.onload = image.onerror = done));"
        "}"
        "return images.length + ':' + images.filter(i => !(i.naturalWidth > 0)).map(i => i.src).join();",
        std::chrono::seconds(30));
    // Three thumbnails, before, after and difference, and the slider's two.
    EXPECT_EQ(broken, "8:");

    // The filters.
    const auto filter = [&](const std::string& name) {
        run("document.querySelector('[data-filter=\"" + name + "\"]').click(); 0");
        return run(visible);
    };
    EXPECT_EQ(filter("failed"), "2");
    EXPECT_EQ(filter("changed"), "3");
    EXPECT_EQ(filter("captured"), "1,3,4");
    EXPECT_EQ(run("document.querySelector('[data-filter=\"captured\"]').getAttribute('aria-pressed')"),
              "true");
    EXPECT_EQ(filter("all"), "1,2,3,4");

    // Layouts first: the two articles are one group, shown once until opened; the
    // cards are another; the failed address, with no picture, comes last.
    run("document.querySelector('[data-order=\"alike\"]').click(); 0");
    EXPECT_EQ(run(visible), "1,3,2");
    EXPECT_EQ(run("document.querySelector('[data-n=\"1\"] .alike').textContent"), "Show 1 more alike");
    run("document.querySelector('[data-n=\"1\"] .alike').click(); 0");
    EXPECT_EQ(run(visible), "1,4,3,2");
    run("document.querySelector('[data-order=\"list\"]').click(); 0");
    EXPECT_EQ(run(visible), "1,2,3,4");

    // The slider: the earlier picture shows left of its mark, the new one right of it.
    const auto pictureAt = [&](int percent) {
        return run(
            "(() => { const s = document.querySelector('.stack'); s.scrollIntoView({block: 'center'});"
            "const r = s.getBoundingClientRect();"
            "const e = document.elementFromPoint(r.left + r.width * " +
            std::to_string(percent) +
            " / 100, Math.min(r.top + r.height / 2, innerHeight - 10));"
            "return e ? e.className : 'none'; })()");
    };
    const auto slide = [&](int value) {
        run("(() => { const i = document.querySelector('.slider input'); i.value = " + std::to_string(value) +
            "; i.dispatchEvent(new Event('input')); return 0; })()");
    };
    slide(30);
    EXPECT_EQ(pictureAt(20), "before");
    EXPECT_EQ(pictureAt(40), "after");
    slide(80);
    EXPECT_EQ(pictureAt(70), "before");
    EXPECT_EQ(pictureAt(90), "after");
}

// Ctrl+C: the gallery still shows what was done, and says the run was stopped.
TEST_F(GrabGallery, AStoppedRunWritesItsGalleryWithWhatWasDone) {
    pages_.AddPage("/first", CardsPage());
    pages_.AddPage("/slow", CardsPage(), std::chrono::seconds(60));
    run_.OwnProcessGroup = true;
    run_.OnErrLine = [](int pid, const std::string& line) {
        if (line.find("/first") != std::string::npos) {
            ::usleep(500000);  // the second address is loading
            ::kill(-pid, SIGINT);
        }
    };
    const ToolResult result =
        RunGrabTool({"--output-dir", "shots", "--name", "[n]", "--format", "png", "--gallery",
                     "shots/index.html", pages_.Url("/first"), pages_.Url("/slow"), pages_.Url("/first")},
                    run_);
    EXPECT_EQ(result.ExitCode, 1) << result.Err;
    std::ifstream file(dir_ / "shots/index.html");
    const std::string html{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The first captured, the second stopped while it loaded, the third never started.
    EXPECT_NE(html.find("2 of 3 addresses: 1 captured, 1 failed"), std::string::npos) << html.substr(0, 3000);
    EXPECT_NE(html.find("The run was stopped before the rest."), std::string::npos);
    EXPECT_NE(html.find("src=\"1.thumb.png\""), std::string::npos);
    EXPECT_EQ(html.find("data-n=\"3\""), std::string::npos);
    // Nothing half written is left beside it.
    for (const auto& entry : fs::directory_iterator(dir_ / "shots")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "index.html" || name == "1.png" || name == "1.thumb.png") << name;
    }
}

TEST_F(GrabGallery, RefusedForAPdfAndAMissingFolder) {
    const struct {
        const char* Name;
        Args Arguments;
        const char* Says;
    } cases[] = {
        {"pdf",
         {"--gallery", "run.html", "-o", "run.pdf", "https://example.org/"},
         "a PDF document is one file"},
        {"no folder",
         {"--gallery", "nowhere/run.html", "-o", "page.png", "https://example.org/"},
         "no such folder"},
        {"a folder", {"--gallery", ".", "https://example.org/"}, "wants an HTML file"},
    };
    for (const auto& c : cases) {
        const ToolResult result = RunGrabTool(c.Arguments, run_);
        EXPECT_EQ(result.ExitCode, 2) << c.Name;
        EXPECT_NE(result.Err.find(c.Says), std::string::npos) << c.Name << ": " << result.Err;
        EXPECT_FALSE(fs::exists(dir_ / "run.html")) << c.Name;
    }
}

}  // namespace
}  // namespace quoralt
