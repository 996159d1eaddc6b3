/*
 * Loads generated pages of coloured bands from a local server into a browser window, captures
 * them, and checks the pixels against a WebKit snapshot, against the tile path or against colours
 * worked out row by row. A test hands its html to Load, which stores it in a map; the server
 * callback Serve answers from that map under the same mutex. Since a band's colour follows from
 * its vertical position, a shifted, repeated or lost stretch can show up as a wrong row. Three of
 * the tests scroll first and check afterwards that the capture left the position as it was.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "capture/PageCapture.h"
#include "capture/PagePreload.h"
#include "capture/PinnedTiles.h"
#include "capture/SurfaceCopy.h"
#include "tests/capture/BrowserTestKit.h"
#include "tests/support/LoopbackServer.h"

namespace quoralt {
namespace {

using testing::BandColour;
using testing::BrowserWindow;
using testing::LoopbackServer;

// BandedPage lays out bands of this height and BandAt divides by it, so the expected colours hold
// only while both use the same number.
constexpr int BandHeight = 500;

// Coloured bands down a page of the given size, text at the top of each band;
// extraCss and the html around the bands make the case.
std::string BandedPage(int width, int height, const std::string& css, const std::string& before,
                       const std::string& after = {}) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Case</title><style>"
        "html,body{margin:0;padding:0}.band{overflow:hidden;white-space:nowrap;font:16px sans-serif}" +
        css + "</style></head><body>" + before;
    // The last band is cut to what is left, so the bands add up to exactly height: 2600 gives five
    // bands of 500 and one of 100.
    for (int top = 0, band = 0; top < height; top += BandHeight, ++band) {
        const auto colour = BandColour(band);
        char style[160];
        // BandColour gives blue first, so the indices run backwards to fill rgb().
        std::snprintf(style, sizeof style, "width:%dpx;height:%dpx;background:rgb(%d,%d,%d)", width,
                      std::min(BandHeight, height - top), colour[2], colour[1], colour[0]);
        html += "<div class=\"band\" style=\"" + std::string(style) + "\">Band " + std::to_string(band) +
                "</div>";
    }
    // The closing part goes behind the last band so that it can end elements which before left
    // open, as the two-column case does.
    return html + after + "</body></html>";
}

// One page and what to expect of it. Height is the height of the bands alone: content of Before
// that takes room in the flow comes on top, so sticky_header is 300 + 40 + 3000 = 3340 pixels
// high.
struct Fixture {
    const char* Name;
    int Width;
    int Height;
    const char* Css;
    const char* Before;
    const char* After;
    // Whether the pinned tiles give the snapshot's pixels too. A box as high as
    // the view, or as wide as a view narrower than the page, is drawn one view
    // large by the tiles, where the snapshot stretches it over the document.
    bool TilesMatchSnapshot;
};

// Each row pins a box in another way. A transformed ancestor holds its fixed descendants, so that
// box belongs at its place in the page and not at the top of the view. The pseudo-element cannot
// be found as an element of its own, and smooth scrolling would still be under way after a plain
// scroll call.
const Fixture Fixtures[] = {
    {"fixed_header", 800, 3000, "header{position:fixed;top:0;left:0;right:0;height:60px;background:#c33}",
     "<header>Site header</header>", "", true},
    {"corner_ribbon", 800, 3000,
     ".ribbon{position:fixed;top:24px;right:-44px;width:180px;height:30px;background:#393;"
     "transform:rotate(45deg);color:#fff;text-align:center}",
     "<div class=ribbon>Fork me</div>", "", true},
    {"full_height_sidebar", 800, 3000,
     "nav{position:fixed;top:0;left:0;width:120px;height:100%;background:#339;color:#fff}", "<nav>Menu</nav>",
     "", false},
    {"bottom_bar", 800, 3000, "footer{position:fixed;bottom:0;left:0;right:0;height:50px;background:#963}",
     "<footer>Cookies</footer>", "", true},
    {"sticky_header", 800, 3000, ".bar{position:sticky;top:0;height:40px;background:#c6c;z-index:2}",
     "<div class=band style=\"height:300px\">Intro</div><div class=bar>Sticky header</div>", "", true},
    {"sticky_sidebar_two_columns", 800, 3000,
     ".cols{display:flex}aside{position:sticky;top:0;align-self:flex-start;width:150px;height:300px;"
     "background:#6cc}",
     "<div class=cols><aside>Contents</aside><div>", "</div></div>", true},
    {"fixed_in_transformed_ancestor", 800, 3000,
     ".moved{transform:translateX(0);position:absolute;top:1200px;left:100px;width:300px;height:200px}"
     ".pinned{position:fixed;top:10px;left:10px;width:100px;height:50px;background:#f0f}",
     "<div class=moved><div class=pinned>Inside</div></div>", "", true},
    {"wide_page_fixed_header", 2100, 2600,
     "header{position:fixed;top:0;left:0;width:100%;height:60px;background:#c33}", "<header>Wide</header>",
     "", false},
    {"fixed_pseudo_element", 800, 3000,
     "body::before{content:'';position:fixed;top:0;left:0;width:100%;height:30px;background:#f80;z-index:3}",
     "", "", true},
    {"smooth_scrolling_header_and_sticky", 800, 4000,
     "html{scroll-behavior:smooth}header{position:fixed;top:0;left:0;right:0;height:60px;background:#c33}"
     ".bar{position:sticky;top:60px;height:40px;background:#3c3}",
     "<header>Header</header><div class=band style=\"height:900px\">Intro</div><div class=bar>Bar</div>", "",
     true},
};

class FaithfulCapture : public ::testing::Test {
protected:
    // The callback keeps a pointer to this fixture and reads its members, so it may run only while
    // mutex_ and pages_ exist.
    FaithfulCapture()
        : server_([this](const std::string& path, int connection) { Serve(path, connection); }) {}

    void Serve(const std::string& path, int connection) {
        std::string body;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            auto found = pages_.find(path);
            if (found == pages_.end()) {
                LoopbackServer::Respond(connection, "404 Not Found", "text/html", "<title>Missing</title>");
                return;
            }
            // The html is copied so that the lock is free again before the answer is sent.
            body = found->second;
        }
        LoopbackServer::Respond(connection, "200 OK", "text/html", body);
    }

    // Stores the page before asking for it, because Serve answers an unknown path with a 404.
    // Using a path again replaces its html. A load that ends at another address is recorded as a
    // failure, but the test goes on.
    std::string Load(const std::string& path, const std::string& html) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            pages_[path] = html;
        }
        const std::string address = server_.Url(path);
        EXPECT_EQ(window_.Load(address), address);
        return address;
    }

    RasterImage Snapshot() { return SurfaceToRaster(window_.Browser.SnapshotFullDocument()); }

    std::string Script(const std::string& script) { return window_.Browser.EvaluateScript(script); }

    // Guards pages_, which Load writes and Serve reads.
    std::mutex mutex_;
    std::map<std::string, std::string> pages_;
    // Declared after the mutex and the map, so it is built after them and destroyed before them,
    // and its callback never sees them gone.
    LoopbackServer server_;
    BrowserWindow window_;
};

// Index of the first differing row, or -1 when both are equal.
int FirstDifferentRow(const RasterImage& a, const RasterImage& b) {
    // Images of different size count as differing from the first row on, so a result of 0 can also
    // mean a wrong width or height.
    if (a.Width() != b.Width() || a.Height() != b.Height()) {
        return 0;
    }
    for (int y = 0; y < a.Height(); ++y) {
        if (std::memcmp(a.Row(y), b.Row(y), a.RowBytes()) != 0) {
            return y;
        }
    }
    return -1;
}

// What a capture must leave behind: the scroll position, and no style of ours.
constexpr char PageStateScript[] =
    "[scrollX, scrollY, document.querySelectorAll('[data-quoralt-pin]').length,"
    " [...document.querySelectorAll('body *')].filter(e => e.style.translate || e.style.transition).length,"
    " typeof window.__quoraltPins].join(' ')";

// For each case the page is scrolled, its state noted, a reference taken, and then both capture
// functions run on the same loaded page. What the first capture left behind would therefore
// disturb the second one too.
TEST_F(FaithfulCapture, EachCaseEqualsWebKitsSnapshotAndLeavesThePageAsItWas) {
    for (const Fixture& fixture : Fixtures) {
        SCOPED_TRACE(fixture.Name);
        Load(std::string("/") + fixture.Name,
             BandedPage(fixture.Width, fixture.Height, fixture.Css, fixture.Before, fixture.After));
        // The instant behaviour overrides the smooth scrolling that one case sets in its style, so
        // the position is reached before the next script reads it. The trailing 0 makes the
        // script's value a plain number.
        Script("scrollTo({left: 7, top: 137, behavior: 'instant'}), 0");
        const std::string before = Script(PageStateScript);
        // Everything from the first space on is compared, which leaves out scrollX: whether the
        // page can move 7 pixels sideways depends on its width against the view. The full string
        // is compared after the captures.
        EXPECT_EQ(before.substr(before.find(' ')), " 137 0 0 undefined");
        const RasterImage reference = Snapshot();

        const RasterImage whole = CaptureWholeDocument(window_.Browser);
        EXPECT_EQ(FirstDifferentRow(whole, reference), -1);
        const RasterImage tiled = CaptureInPinnedTiles(window_.Browser);
        // The size must match in every case, even where the pixels may differ because a box is
        // drawn one view large.
        ASSERT_EQ(tiled.Width(), reference.Width());
        ASSERT_EQ(tiled.Height(), reference.Height());
        if (fixture.TilesMatchSnapshot) {
            EXPECT_EQ(FirstDifferentRow(tiled, reference), -1);
        }
        EXPECT_EQ(Script(PageStateScript), before);
        EXPECT_FALSE(window_.Browser.IsFrozen());
    }
}

// Colour of the pixel as "r,g,b".
std::string ColourAt(const RasterImage& image, int x, int y) {
    // Pixel bytes are stored blue, green, red.
    const std::uint8_t* p = image.Pixel(x, y);
    return std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]);
}

// Holds only for pages whose first band starts at row 0; row 10000 is in band 20.
std::string BandAt(int y) {
    const auto colour = BandColour(y / BandHeight);
    return std::to_string(colour[2]) + "," + std::to_string(colour[1]) + "," + std::to_string(colour[0]);
}

TEST_F(FaithfulCapture, PageBeyondTheSnapshotLimitHasEachFixedAndStickyBoxOnceInPlace) {
    constexpr int Height = 40000;
    // The sticky bar's container is 20000 pixels high, so in the live page the bar would follow
    // the view from row 10000 to the container's end. A capture that scrolls without pinning it
    // would paint it again further down.
    constexpr int StickyTop = 10000;
    // The sticky bar takes no room in the flow, so the bands stay where they are.
    const std::string before =
        "<header>Header</header><footer>Footer</footer>"
        "<div style=\"position:absolute;top:" +
        std::to_string(StickyTop) + "px;left:0;width:100%;height:20000px\"><div class=bar>Sticky</div></div>";
    Load("/long",
         BandedPage(800, Height,
                    "header{position:fixed;top:0;left:0;right:0;height:60px;background:rgb(200,0,0)}"
                    "footer{position:fixed;bottom:0;left:0;right:0;height:50px;background:rgb(0,0,200)}"
                    ".bar{position:sticky;top:0;height:40px;background:rgb(0,200,0)}",
                    before));
    Script("scrollTo({left: 0, top: 3000, behavior: 'instant'}), 0");
    const RasterImage image = CaptureWholeDocument(window_.Browser);
    ASSERT_EQ(image.Width(), 800);
    ASSERT_EQ(image.Height(), Height);
    int wrong = 0;
    // Stops after five wrong rows, since one misplaced box would otherwise report thousands.
    for (int y = 0; y < Height && wrong < 5; ++y) {
        std::string expected = BandAt(y);
        // The header belongs in rows 0 to 59, the footer in 39950 to 39999 and the bar in 10000 to
        // 10039. Every other row must show its band, which is how a second copy of a box is found.
        if (y < 60) {
            expected = "200,0,0";
        } else if (y >= Height - 50) {
            expected = "0,0,200";
        } else if (y >= StickyTop && y < StickyTop + 40) {
            expected = "0,200,0";
        }
        // Right of every text, where only the boxes and the bands are.
        const std::string found = ColourAt(image, 780, y);
        if (found != expected) {
            ++wrong;
            ADD_FAILURE() << "row " << y << " is " << found << ", expected " << expected;
        }
    }
    // The computed position shows that the header is fixed again, and not left in whatever state
    // the capture needed.
    EXPECT_EQ(Script("scrollY + ' ' + getComputedStyle(document.querySelector('header')).position"),
              "3000 fixed");
}

TEST_F(FaithfulCapture, SnapshotAndPinnedTilesGiveTheSamePixels) {
    // Both paths can take this page: a top header and a sticky bar, 20,000 px.
    Load("/both", BandedPage(800, 20000,
                             "header{position:fixed;top:0;left:0;right:0;height:60px;background:#c33}"
                             ".bar{position:sticky;top:60px;height:40px;background:#3c3}",
                             "<header>Header</header><div class=band style=\"height:700px\">Intro</div>"
                             "<div class=bar>Bar</div>"));
    const RasterImage snapshot = CaptureWholeDocument(window_.Browser);
    // The 0 sends the same page down the tile path, which the call above does not take at this
    // height.
    const RasterImage tiles = CaptureWholeDocument(window_.Browser, 0);
    // The intro of 700 and the bar of 40 stand in the flow above the 20000 pixels of bands; the
    // fixed header adds nothing.
    ASSERT_EQ(snapshot.Height(), 20700 + 40);
    EXPECT_EQ(FirstDifferentRow(snapshot, tiles), -1);
}

// The nav scrolls as well but is only 80 by 100, so the capture has to pick the main element out
// of two scroll areas.
TEST_F(FaithfulCapture, ContentInAScrollAreaOfItsOwnIsCapturedWhole) {
    // The document does not scroll; the main element holds the bands in its own scroll area.
    Load(
        "/app",
        BandedPage(600, 4000,
                   "html,body{height:100%;overflow:hidden}header{height:60px;background:rgb(200,0,0)}"
                   "main{position:absolute;top:60px;left:100px;width:620px;bottom:0;overflow:auto}"
                   "nav{position:absolute;top:200px;left:0;width:80px;height:100px;overflow:auto}",
                   "<header>App</header><nav><div style=\"height:400px\">Menu</div></nav><main>", "</main>"));
    Script("document.querySelector('main').scrollTop = 777, 0");
    const RasterImage image = CaptureWholeDocument(window_.Browser);
    // Read from the page because a scroll bar, where it takes up room, makes the client width
    // smaller than the 620 of the style.
    const int width = std::stoi(Script("document.querySelector('main').clientWidth"));
    ASSERT_EQ(image.Width(), width);
    ASSERT_EQ(image.Height(), 4000);
    int wrong = 0;
    // A step of 7 does not divide the band height, so the sampled rows fall at changing places
    // within the bands.
    for (int y = 0; y < 4000 && wrong < 5; y += 7) {
        // Right of the text, inside the 600-pixel bands.
        const std::string found = ColourAt(image, 590, y);
        if (found != BandAt(y)) {
            ++wrong;
            ADD_FAILURE() << "row " << y << " is " << found << ", expected " << BandAt(y);
        }
    }
    // Each band's text where it belongs.
    int ink = 0;
    // Band 7 starts at row 3500 and its text stands at the left edge. Pixels that differ from the
    // band colour are counted as ink; more than 20 of these 1200 prove that text is there without
    // depending on the font.
    for (int y = 3500; y < 3520; ++y) {
        for (int x = 0; x < 60; ++x) ink += ColourAt(image, x, y) != BandAt(y) ? 1 : 0;
    }
    EXPECT_GT(ink, 20);
    // Both positions count: main must be back at 777 and the document itself must not have moved.
    EXPECT_EQ(Script("document.querySelector('main').scrollTop + ' ' + scrollY"), "777 0");
}

}  // namespace
}  // namespace quoralt
