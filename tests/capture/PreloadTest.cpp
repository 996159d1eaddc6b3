#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "capture/PageCapture.h"
#include "capture/PagePreload.h"
#include "capture/SurfaceCopy.h"
#include "tests/capture/BrowserTestKit.h"
#include "tests/support/LoopbackServer.h"

namespace quoralt {
namespace {

using testing::BandColour;
using testing::BrowserWindow;
using testing::LoopbackServer;
using Clock = std::chrono::steady_clock;

constexpr int Images = 16;
constexpr int MoreRounds = 4;

// Lazy images without a size (the page grows as they come in), and a marker
// at the end that fetches more sections when it comes into view.
std::string LazyPage(bool endless) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Lazy</title><style>"
        "body{margin:0;font:16px sans-serif}p{height:200px;margin:0}img{display:block}"
        ".more{height:600px;background:#8a4}#end{height:10px}</style></head><body>";
    for (int i = 0; i < Images; ++i) {
        html += "<p>Picture " + std::to_string(i) + "</p><img loading=\"lazy\" src=\"/img/" +
                std::to_string(i) + ".svg\" alt=\"\">";
    }
    html += std::string(
                "<div id=more></div><div id=end></div><script>let rounds = 0;"
                "new IntersectionObserver(async entries => {"
                " if (!entries.some(e => e.isIntersecting)) return;") +
            (endless ? "" : " if (rounds >= " + std::to_string(MoreRounds) + ") return;") +
            " ++rounds; const text = await (await fetch('/more?' + rounds)).text();"
            " const d = document.createElement('div'); d.className = 'more'; d.textContent = text;"
            " document.getElementById('more').appendChild(d);"
            "}).observe(document.getElementById('end'));" +
            (endless ? "setInterval(() => fetch('/tick?' + Math.random()), 80);" : "") +
            "</script></body></html>";
    return html;
}

// Pictures whose address is set by a scroll listener once they come near the view,
// as older lazy loaders do, below a long text.
std::string ScrollListenerPage() {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>On scroll</title><style>"
        "body{margin:0}p{height:3000px;margin:0}img{display:block;width:800px;height:400px}"
        "</style></head><body>";
    for (int i = 0; i < 6; ++i) {
        html += "<p>Section " + std::to_string(i) + "</p><img data-src=\"/img/" + std::to_string(i) +
                ".svg\" alt=\"\">";
    }
    html +=
        "<script>addEventListener('scroll', () => {"
        " for (const i of document.querySelectorAll('img[data-src]'))"
        "  if (i.getBoundingClientRect().top < innerHeight + 200) { i.src = i.dataset.src; "
        "i.removeAttribute('data-src'); }"
        "});</script></body></html>";
    return html;
}

class Preload : public ::testing::Test {
protected:
    Preload()
        : server_([](const std::string& path, int connection) {
              int image = 0;
              if (path == "/lazy" || path == "/endless") {
                  LoopbackServer::Respond(connection, "200 OK", "text/html", LazyPage(path == "/endless"));
              } else if (path == "/plain") {
                  LoopbackServer::Respond(connection, "200 OK", "text/html",
                                          "<!DOCTYPE html><title>Plain</title><p>Nothing to load</p>");
              } else if (path == "/long") {
                  LoopbackServer::Respond(connection, "200 OK", "text/html",
                                          "<!DOCTYPE html><title>Long</title>"
                                          "<p style='height:30000px'>Nothing to load</p>");
              } else if (path == "/nativelazy") {
                  std::string html = "<!DOCTYPE html><title>Native</title><body style='margin:0'>";
                  for (int i = 0; i < Images; ++i) {
                      html += "<p style='height:2000px'>Picture " + std::to_string(i) +
                              "</p><img loading=lazy src='/img/" + std::to_string(i) + ".svg'>";
                  }
                  LoopbackServer::Respond(connection, "200 OK", "text/html", html);
              } else if (path == "/onscroll") {
                  LoopbackServer::Respond(connection, "200 OK", "text/html", ScrollListenerPage());
              } else if (std::sscanf(path.c_str(), "/img/%d.svg", &image) == 1) {
                  // A short delay, as a real server has.
                  std::this_thread::sleep_for(std::chrono::milliseconds(40));
                  const auto colour = BandColour(image);
                  char svg[300];
                  std::snprintf(svg, sizeof svg,
                                "<svg xmlns='http://www.w3.org/2000/svg' width='800' height='400'>"
                                "<rect width='800' height='400' fill='rgb(%d,%d,%d)'/></svg>",
                                colour[2], colour[1], colour[0]);
                  LoopbackServer::Respond(connection, "200 OK", "image/svg+xml", svg,
                                          "Cache-Control: no-store\r\n");
              } else {
                  std::this_thread::sleep_for(std::chrono::milliseconds(60));
                  LoopbackServer::Respond(connection, "200 OK", "text/plain", "More " + path,
                                          "Cache-Control: no-store\r\n");
              }
          }) {}

    std::string Script(const std::string& script) { return window_.Browser.EvaluateScript(script); }

    LoopbackServer server_;
    BrowserWindow window_;
};

constexpr char LoadedScript[] =
    "[[...document.images].filter(i => i.complete && i.naturalWidth > 0).length,"
    " document.querySelectorAll('.more').length].join(' ')";

TEST_F(Preload, LazyImagesAndScrollLoadedContentAreAllThereAsAfterAManualScroll) {
    // The reference: scrolled by hand, a screen at a time, to the end and back;
    // down again from the top while something is missing (a slow machine can
    // draw a screen too late for the page's observers to see it).
    ASSERT_FALSE(window_.Load(server_.Url("/lazy")).empty());
    const auto fullyLoaded = std::to_string(Images) + " " + std::to_string(MoreRounds);
    for (int y = 0, steps = 0;; y += 500, ++steps) {
        if (y > std::stoi(Script("document.scrollingElement.scrollHeight"))) {
            if (Script(LoadedScript) == fullyLoaded) {
                break;
            }
            y = 0;
        }
        // Two rendered frames after each step, however slow the machine, so the
        // observers see every screen; then a moment for the requests they start.
        Script("window.framesDrawn = 0, scrollTo(0, " + std::to_string(y) +
               "), requestAnimationFrame(() => requestAnimationFrame(() => window.framesDrawn = 1)), 0");
        window_.WaitUntil([&] { return Script("window.framesDrawn") == "1"; }, std::chrono::seconds(2));
        window_.WaitUntil([] { return false; }, std::chrono::milliseconds(60));
        ASSERT_LT(steps, 400) << Script(LoadedScript);
    }
    Script("scrollTo(0, 0), 0");
    window_.WaitUntil([] { return false; }, std::chrono::milliseconds(500));
    const RasterImage reference = SurfaceToRaster(window_.Browser.SnapshotFullDocument());

    ASSERT_FALSE(window_.Load(server_.Url("/lazy")).empty());
    EXPECT_NE(Script(LoadedScript), fullyLoaded);
    // More than the usual bound: this is about what the pass loads, and a busy test
    // machine draws the page's frames slowly.
    const PreloadOutcome outcome = BringPageToRest(window_.Browser, std::chrono::seconds(30));
    EXPECT_TRUE(outcome.Finished);
    EXPECT_EQ(Script(LoadedScript), fullyLoaded);
    EXPECT_EQ(Script("scrollY"), "0");
    const RasterImage image = CaptureWholeDocument(window_.Browser);
    ASSERT_EQ(image.Width(), reference.Width());
    ASSERT_EQ(image.Height(), reference.Height());
    EXPECT_EQ(outcome.PageHeight, image.Height());
    EXPECT_TRUE(image == reference);
}

// The pass runs in our own world and learns of the page's requests and scroll watchers
// only from events its own world sends on the document: they must reach our world.
TEST_F(Preload, ThePagesWorldTellsOursOfItsRequestsAndWatchers) {
    ASSERT_FALSE(window_.Load(server_.Url("/plain")).empty());
    window_.Browser.EvaluateInOurWorld(
        "window.told = [], ['quoralt-request-start', 'quoralt-request-end', 'quoralt-scroll-watched']"
        ".forEach(n => document.addEventListener(n, () => told.push(n))), 0");
    // A request the page makes while the pass watches, and a scroll listener it adds.
    window_.Browser.EvaluateScript(
        "window.__quoraltScrollWatch.say('quoralt-request-start'), addEventListener('wheel', () => {}), 0");
    EXPECT_EQ(window_.Browser.EvaluateInOurWorld("told.join(' ')"),
              "quoralt-request-start quoralt-scroll-watched");
    // Our world's own names stay out of the page's sight.
    EXPECT_EQ(Script("typeof window.told"), "undefined");
}

TEST_F(Preload, PageThatNeverComesToRestIsLeftAtTheBound) {
    ASSERT_FALSE(window_.Load(server_.Url("/endless")).empty());
    const auto bound = std::chrono::milliseconds(1500);
    const auto start = Clock::now();
    const PreloadOutcome outcome = BringPageToRest(window_.Browser, bound);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_FALSE(outcome.Finished);
    EXPECT_GE(took.count(), bound.count() - 100);
    EXPECT_LT(took.count(), bound.count() + 800);
    // It did scroll down a growing page, and the capture of it works.
    EXPECT_GT(outcome.Steps, 10);
    EXPECT_FALSE(CaptureWholeDocument(window_.Browser).Empty());
}

// Nothing below the ceiling is kept, so an endless feed is stepped through only down
// to it, and its requests and growth are not waited for there: with a bound far away
// the pass ends at rest, not at its bound.
TEST_F(Preload, EndlessPageStopsAtTheCeiling) {
    ASSERT_FALSE(window_.Load(server_.Url("/endless")).empty());
    constexpr int Ceiling = 3000;
    const PreloadOutcome outcome = BringPageToRest(window_.Browser, std::chrono::seconds(60), Ceiling);
    EXPECT_TRUE(outcome.Finished);
    EXPECT_GE(outcome.PageHeight, Ceiling);
    const int screen = std::stoi(Script("innerHeight"));
    EXPECT_LE(outcome.Steps, Ceiling / screen + 2) << "stepped on below the ceiling";
    EXPECT_EQ(Script("scrollY"), "0");
}

TEST_F(Preload, PageWithNothingToLoadIsNotWaitedFor) {
    ASSERT_FALSE(window_.Load(server_.Url("/plain")).empty());
    const auto start = Clock::now();
    const PreloadOutcome outcome = BringPageToRest(window_.Browser);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    EXPECT_TRUE(outcome.Finished);
    EXPECT_EQ(outcome.Steps, 0);
    EXPECT_LT(took.count(), 1000);
}

TEST_F(Preload, LongPageThatNoScriptWatchesIsNotScrolled) {
    ASSERT_FALSE(window_.Load(server_.Url("/long")).empty());
    EXPECT_EQ(Script("JSON.stringify(window.__quoraltScrollWatch)"), "{\"observers\":0,\"listeners\":0}");
    const PreloadOutcome outcome = BringPageToRest(window_.Browser);
    EXPECT_TRUE(outcome.Finished);
    EXPECT_EQ(outcome.Steps, 0);
    EXPECT_EQ(Script("scrollY"), "0");
}

TEST_F(Preload, NativeLazyPicturesLoadWithoutScrolling) {
    ASSERT_FALSE(window_.Load(server_.Url("/nativelazy")).empty());
    EXPECT_NE(Script(LoadedScript), std::to_string(Images) + " 0");
    const PreloadOutcome outcome = BringPageToRest(window_.Browser);
    EXPECT_TRUE(outcome.Finished);
    EXPECT_EQ(outcome.Steps, 0);
    EXPECT_EQ(Script(LoadedScript), std::to_string(Images) + " 0");
}

TEST_F(Preload, PicturesAScrollListenerLoadsAreAllThere) {
    ASSERT_FALSE(window_.Load(server_.Url("/onscroll")).empty());
    const PreloadOutcome outcome = BringPageToRest(window_.Browser);
    EXPECT_TRUE(outcome.Finished);
    EXPECT_GT(outcome.Steps, 20);  // a screen at a time through 20,400 px
    EXPECT_EQ(Script("[...document.images].filter(i => i.complete && i.naturalWidth > 0).length"), "6");
    EXPECT_EQ(Script("scrollY"), "0");
}

}  // namespace
}  // namespace quoralt
