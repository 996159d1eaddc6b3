#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "capture/PageCapture.h"
#include "capture/PagePreload.h"
#include "capture/SurfaceCopy.h"
#include "capture/WholePageCapture.h"
#include "tests/capture/BrowserTestKit.h"
#include "tests/support/LoopbackServer.h"

namespace quoralt {
namespace {

using testing::BrowserWindow;
using testing::LoopbackServer;

constexpr int ViewWidth = 1024;
constexpr int ViewHeight = 700;

std::string Lines(const std::string& word, int count) {
    std::string html;
    for (int i = 0; i < count; ++i) {
        html += "<div>" + word + " " + std::to_string(i) + "</div>";
    }
    return html;
}

std::string CodeLines(const std::string& name) {
    std::string code;
    for (int i = 0; i < 4; ++i) {
        code += "const " + name + std::to_string(i) + " = [" + std::string(110, '1') + "];\n";
    }
    return code;
}

// A documentation page with every kind of inner scroll area that shows an overlay
// indicator: a sticky table of contents that scrolls (moved by the page to its
// current entry), code blocks wider than their box (one moved sideways), a code
// block inside a component's shadow root, and two frames whose own pages scroll
// themselves, one of this site and one of another. A code block whose page-styled
// scrollbar takes room is part of the page's look. The page listens to scrolling,
// so the preload pass steps through it.
std::string DocumentationPage(int port) {
    std::string html = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Docs</title><style>
html,body{margin:0;font:15px sans-serif;background:#fff}
.columns{display:flex}
nav{position:sticky;top:0;align-self:flex-start;width:170px;height:420px;overflow-y:auto;background:#eef}
main{flex:1;padding:12px}
pre{overflow-x:auto;background:#f3f3f3;padding:8px;width:520px}
.styled{height:80px;width:300px;overflow-y:auto;background:#ffd}
.styled::-webkit-scrollbar{width:9px;background:#cdc}
.styled::-webkit-scrollbar-thumb{background:#484}
iframe{display:block;width:380px;height:160px;border:1px solid #777;margin:10px 0}
</style></head><body><div class=columns><nav>)" +
                       Lines("Section", 60) + "</nav><main>";
    for (int block = 0; block < 3; ++block) {
        html += "<p>Example " + std::to_string(block) + "</p><pre>" + CodeLines("row") + "</pre>";
    }
    html +=
        "<p>Styled</p><div class=styled>" + Lines("Note", 8) + "</div><p>Component</p><doc-code></doc-code>";
    html += "<iframe id=same src=\"/frame\"></iframe>";
    html += "<iframe id=other src=\"http://localhost:" + std::to_string(port) + "/frame\"></iframe>";
    html += Lines("Paragraph", 70) + "</main></div><script>";
    html += R"(
customElements.define('doc-code', class extends HTMLElement {
  constructor() {
    super();
    this.attachShadow({mode: 'open'}).innerHTML =
        '<pre style="overflow-x:auto;width:400px;background:#eee">' + 'shadow '.repeat(40) + '</pre>';
  }
});
document.querySelector('nav').scrollTop = 300;
document.querySelector('pre').scrollLeft = 60;
addEventListener('scroll', () => {});
</script></body></html>)";
    return html;
}

std::string FramePage() {
    return "<!DOCTYPE html><html><body style=\"margin:0;font:13px sans-serif\">" + Lines("Frame line", 40) +
           "<script>scrollTo(0, 45)</script></body></html>";
}

// Where the page stands: each element's style and scrolling attributes and scroll
// position, in the page, in shadow roots and in the frame of this site.
constexpr char PageStateScript[] = R"JS((() => {
  const parts = [];
  const visit = scope => {
    for (const e of scope.querySelectorAll('*')) {
      if (e.shadowRoot) visit(e.shadowRoot);
      parts.push([e.localName, e.getAttribute('style'), e.getAttribute('scrolling'), e.scrollLeft, e.scrollTop].join(':'));
    }
  };
  visit(document);
  const frame = document.getElementById('same').contentWindow;
  visit(frame.document);
  return parts.join(' ') + ' frame at ' + frame.scrollY + ' page at ' + scrollY;
})())JS";

// Removing a frame's scrollbars also drops one light pixel that WebKit paints at the
// origin of a scrolled frame's content while it has them; nothing like an indicator.
constexpr char FrameOriginsScript[] = R"JS([...document.querySelectorAll('iframe')].map(f => {
  const r = f.getBoundingClientRect();
  return Math.round(r.left + scrollX + f.clientLeft) + ' ' + Math.round(r.top + scrollY + f.clientTop);
}).join(' '))JS";

using PixelSet = std::set<std::pair<int, int>>;

// Pixels that differ outside the allowed ones, and the box around them.
struct Difference {
    int Count = 0;
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
};

Difference Compare(const RasterImage& image, const RasterImage& reference, const PixelSet& allowed) {
    Difference found;
    for (int y = 0; y < reference.Height(); ++y) {
        for (int x = 0; x < reference.Width(); ++x) {
            if (std::memcmp(image.Pixel(x, y), reference.Pixel(x, y), 3) == 0 || allowed.count({x, y}) != 0) {
                continue;
            }
            if (found.Count++ == 0) {
                found.Left = found.Right = x;
                found.Top = found.Bottom = y;
            }
            found.Left = std::min(found.Left, x);
            found.Right = std::max(found.Right, x);
            found.Top = std::min(found.Top, y);
            found.Bottom = std::max(found.Bottom, y);
        }
    }
    return found;
}

std::string Describe(const Difference& difference) {
    return std::to_string(difference.Count) + " pixels differ in x " + std::to_string(difference.Left) + "-" +
           std::to_string(difference.Right) + ", y " + std::to_string(difference.Top) + "-" +
           std::to_string(difference.Bottom);
}

class ScrollIndicators : public ::testing::Test {
protected:
    ScrollIndicators()
        : server_([this](const std::string& path, int connection) {
              LoopbackServer::Respond(connection, "200 OK", "text/html",
                                      path == "/frame" ? FramePage() : DocumentationPage(server_.Port()));
          }) {}

    // The page loaded, its frames' pages too.
    void Load(BrowserWindow& window) {
        ASSERT_EQ(window.Load(server_.Url("/docs")), server_.Url("/docs"));
        const bool framesIn = window.WaitUntil([&] {
            return window.Browser.EvaluateScript(
                       "String(document.getElementById('same').contentWindow.scrollY === 45)") == "true";
        });
        ASSERT_TRUE(framesIn);
    }

    PixelSet FrameOrigins(WebBrowser& browser) {
        std::istringstream in(browser.EvaluateScript(FrameOriginsScript));
        PixelSet origins;
        for (int x = 0, y = 0; in >> x >> y;) {
            origins.insert({x, y});
        }
        return origins;
    }

    LoopbackServer server_;
};

struct Case {
    const char* Name;
    bool CompositedLayers;  // off: drawn straight, as quoralt-grab draws
    bool BroughtToRest;     // the preload pass steps through the page first
    int SnapshotLimit;      // 0: drawn in pinned tiles, screen by screen
};

const Case Cases[] = {
    {"straight", false, false, LargestSnapshotSide},
    {"straight_after_preload", false, true, LargestSnapshotSide},
    {"straight_in_tiles", false, false, 0},
    {"layers", true, false, LargestSnapshotSide},
    {"layers_in_tiles_after_preload", true, true, 0},
};

TEST_F(ScrollIndicators, WholePageCaptureEqualsTheEnginesOwnDrawingOfThePageAtRest) {
    RasterImage reference;
    {
        // The engine's own drawing of the whole page, with composited layers as by default.
        BrowserWindow window(ViewWidth, ViewHeight);
        ASSERT_NO_FATAL_FAILURE(Load(window));
        reference = SurfaceToRaster(window.Browser.SnapshotFullDocument());
    }
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        BrowserWindow window(ViewWidth, ViewHeight);
        window.Browser.SetCompositedLayers(c.CompositedLayers);
        ASSERT_NO_FATAL_FAILURE(Load(window));
        if (c.BroughtToRest) {
            BringPageToRest(window.Browser);
        }
        const PixelSet origins = FrameOrigins(window.Browser);
        ASSERT_EQ(origins.size(), 2u);
        if (!c.CompositedLayers && !c.BroughtToRest) {
            // Drawn straight right after its load, the page shows its indicators: the
            // fault this guards against.
            const RasterImage engine = SurfaceToRaster(window.Browser.SnapshotFullDocument());
            EXPECT_GT(Compare(engine, reference, origins).Count, 0);
        }
        const std::string before = window.Browser.EvaluateScript(PageStateScript);

        WholePageOptions options;
        options.SnapshotLimit = c.SnapshotLimit;
        const RasterImage image = CaptureWholePage(window.Browser, options).Image;

        ASSERT_EQ(image.Width(), reference.Width());
        ASSERT_EQ(image.Height(), reference.Height());
        const Difference difference = Compare(image, reference, origins);
        EXPECT_EQ(difference.Count, 0) << Describe(difference);
        EXPECT_EQ(window.Browser.EvaluateScript(PageStateScript), before);
    }
}

}  // namespace
}  // namespace quoralt
