/*
 * Checks whole-page capture against pages of coloured bands, where the colour expected at a pixel
 * follows from its row. A loopback server builds each page from the size in its address, a real
 * browser window loads it, and the captured image is compared with WebKit's own snapshot or with
 * the band colours. Other tests cut the capture by a ceiling or by memory, watch the screen while
 * the view is locked, and capture a browser with nothing loaded. The page has to be loaded before
 * it is measured or drawn, since these steps work on what the window holds.
 */
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "capture/CaptureCeiling.h"
#include "capture/PageRenderer.h"
#include "capture/WholePageCapture.h"
#include "tests/capture/BrowserTestKit.h"
#include "tests/support/LoopbackServer.h"

namespace quoralt {
namespace {

using testing::BandColour;
using testing::BandsPage;
using testing::BrowserWindow;
using testing::LoopbackServer;

constexpr int BandHeight = 500;

// Serves /bands/<width>x<height> as a page of coloured bands.
class WholePageCapture : public ::testing::Test {
protected:
    WholePageCapture()
        : server_([](const std::string& path, int connection) {
              int width = 0;
              int height = 0;
              // Two numbers are enough for a match and what follows them is ignored, so
              // /bands/1500x5000/quirks gives 1500 and 5000; the quirks part is looked for
              // separately.
              if (std::sscanf(path.c_str(), "/bands/%dx%d", &width, &height) == 2) {
                  const bool quirks = path.find("quirks") != std::string::npos;
                  LoopbackServer::Respond(connection, "200 OK", "text/html",
                                          BandsPage(width, height, BandHeight, quirks));
              } else {
                  LoopbackServer::Respond(connection, "404 Not Found", "text/html", "<title>Missing</title>");
              }
          }) {}

    // Loads the page and captures it at the scrolling element's scroll size.
    RasterImage Capture(int width, int height, bool quirks = false) {
        const std::string address = server_.Url("/bands/" + std::to_string(width) + "x" +
                                                std::to_string(height) + (quirks ? "/quirks" : ""));
        EXPECT_EQ(window_.Load(address), address);
        ScrollElementLookup lookup = FindScrollElement(window_.Browser);
        EXPECT_EQ(lookup.Result, LookupResult::Ok);
        // The expectation above only records a failure, and an ASSERT cannot be used in a function
        // that returns a value, so this return keeps the missing element from being used below.
        if (lookup.Result != LookupResult::Ok) {
            return {};
        }
        // Only the body has a parent: a quirks-mode page scrolls through its body.
        EXPECT_EQ(lookup.Element->ParentElement() != nullptr, quirks);
        const PixelPoint size{lookup.Element->ScrollWidth(), lookup.Element->ScrollHeight()};
        // A page narrower than the view still scrolls at the view's width, so the larger of the
        // two is expected; the height is the page's own because the pages here are taller than the
        // view.
        EXPECT_EQ(size.X, std::max(width, window_.Browser.Widget().get_allocated_width()));
        EXPECT_EQ(size.Y, height);
        RasterImage image = RenderWholePage(window_.Browser, size);
        EXPECT_FALSE(window_.Browser.IsBusy());
        EXPECT_EQ(window_.Browser.EvaluateScript("scrollX + ',' + scrollY"), "0,0");
        return image;
    }

    LoopbackServer server_;
    BrowserWindow window_;
};

// Index of the first differing row, or -1.
int FirstDifferentRow(const RasterImage& a, const RasterImage& b) {
    // Only the part common to both images is compared, so -1 does not prove equal sizes; callers
    // assert width and height first.
    for (int y = 0; y < std::min(a.Height(), b.Height()); ++y) {
        if (std::memcmp(a.Row(y), b.Row(y), std::min(a.RowBytes(), b.RowBytes())) != 0) {
            return y;
        }
    }
    return -1;
}

TEST_F(WholePageCapture, StitchedPageEqualsWebKitsOwnSnapshot) {
    // Tall pages, one wider than the view, and a quirks-mode page (scrolled through its body).
    struct Page {
        int Width;
        int Height;
        bool Quirks;
    };
    for (const Page& page :
         {Page{800, 6000, false}, Page{800, 30000, false}, Page{2100, 2600, false}, Page{1500, 5000, true}}) {
        SCOPED_TRACE(std::to_string(page.Width) + " x " + std::to_string(page.Height) +
                     (page.Quirks ? " quirks" : ""));
        const RasterImage stitched = Capture(page.Width, page.Height, page.Quirks);
        // Capture leaves its page loaded in the window, so the reference is drawn from the very
        // same page, after the stitching is done.
        const RasterImage reference = testing::SurfaceToImage(window_.Browser.SnapshotFullDocument());
        ASSERT_EQ(stitched.Width(), reference.Width());
        ASSERT_EQ(stitched.Height(), reference.Height());
        EXPECT_EQ(FirstDifferentRow(stitched, reference), -1);
    }
}

TEST_F(WholePageCapture, PageBeyondWebKitsSnapshotLimitIsWholeAndRight) {
    const int height = 60000;
    const RasterImage image = Capture(800, height);
    ASSERT_EQ(image.Height(), height);
    int wrong = 0;
    // The limit on failures is tested between bands, so a badly wrong image stops after a few
    // messages instead of up to four for each of the 120 bands.
    for (int band = 0; band * BandHeight < height && wrong < 5; ++band) {
        const auto colour = BandColour(band);
        // Below the text, at both edges and in the middle, plus the band's last row.
        for (const auto& [x, y] :
             {std::pair{2, band * BandHeight + 250}, std::pair{399, band * BandHeight + 300},
              std::pair{797, band * BandHeight + 400}, std::pair{600, band * BandHeight + 499}}) {
            const std::uint8_t* p = image.Pixel(x, y);
            if (p[0] != colour[0] || p[1] != colour[1] || p[2] != colour[2]) {
                ++wrong;
                ADD_FAILURE() << "band " << band << " wrong at (" << x << ", " << y << ")";
            }
        }
    }
    // The text of the last band is where it belongs: dark pixels in its top rows.
    int dark = 0;
    // These are rows 59500 to 59519, the first 20 of band 119. A green value under 20 counts as
    // text, and more than 50 of the 4,000 pixels looked at must be that dark.
    for (int y = height - BandHeight; y < height - BandHeight + 20; ++y) {
        for (int x = 0; x < 200; ++x) {
            dark += image.Pixel(x, y)[1] < 20 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 50);
}

TEST_F(WholePageCapture, APageBeyondTheCeilingOrTheMemoryGivesItsTopAndSaysWhy) {
    // The window's capture (one pixel per CSS pixel) of a page one snapshot would
    // take whole: the ceiling, and then too little memory for it, cut it instead.
    const std::string address = server_.Url("/bands/800x6000");
    ASSERT_EQ(window_.Load(address), address);
    const PixelPoint size = MeasureWholePage(window_.Browser);
    ASSERT_EQ(size.Y, 6000);
    struct Case {
        const char* Name;
        CaptureCeiling Ceiling;
        std::uint64_t Available;  // 0: the machine's own
        int KeptHeight;
        std::string Text;
    };
    // Half of this holds 1,500 rows in tiles at 3 bytes a pixel, not the snapshot's 7.
    const std::uint64_t memoryFor1500Rows = std::uint64_t{2} * 3 * static_cast<std::uint64_t>(size.X) * 1500;
    const Case cases[] = {
        {"ceiling", {32767, 2000}, 0, 2000, "cut at 2,000 of 6,000 px (MaxHeight)"},
        {"memory", {}, memoryFor1500Rows, 1500, "cut at 1,500 of 6,000 px (memory)"},
        {"whole", {}, 0, 6000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Available != 0) {
            ReplaceAvailableMemory([&c] { return c.Available; });
        }
        WholePageOptions options;
        options.Ceiling = c.Ceiling;
        CaptureCut cut;
        const RasterImage image = DrawWholePage(window_.Browser, size, options, nullptr, &cut);
        // Put back before the assertions, because a failing one leaves the test at once and the
        // replacement refers to this test's own table.
        ReplaceAvailableMemory({});
        EXPECT_EQ(DescribeCut(cut, "MaxHeight", "MaxWidth"), c.Text);
        ASSERT_EQ(image.Width(), size.X);
        ASSERT_EQ(image.Height(), c.KeptHeight);
        for (int band = 0; band * BandHeight < c.KeptHeight; ++band) {
            const auto colour = BandColour(band);
            // The last row that was kept, where a cut one row off would show: for a kept height of
            // 1,500, band 2 gives min(1500, 1500) - 1 = 1499.
            const int last = std::min((band + 1) * BandHeight, c.KeptHeight) - 1;
            for (const auto& [x, y] : {std::pair{2, band * BandHeight + 250}, std::pair{797, last}}) {
                const std::uint8_t* p = image.Pixel(x, y);
                ASSERT_TRUE(p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2])
                    << "band " << band << " wrong at (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(WholePageCapture, ViewIsFrozenWhileLocked) {
    Capture(800, 3000);
    GdkWindow* view = gtk_widget_get_window(window_.Browser.Widget().gobj());
    const int width = gdk_window_get_width(view);
    const int height = gdk_window_get_height(view);
    // Reads one pixel from the window itself, not from a snapshot of the page. When no picture can
    // be had it gives -1, which equals no colour value, so a wait simply goes on.
    auto screenGreen = [&] {
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(view, width / 2, height / 2 + 100, 1, 1);
        const int green = shot != nullptr ? gdk_pixbuf_get_pixels(shot)[1] : -1;
        if (shot != nullptr) {
            g_object_unref(shot);
        }
        return green;
    };
    const int firstBand = BandColour(0)[1];
    // Scrolling by 2,000 rows puts band 4 (2000 / 500) at the top of the view. The sampled point
    // must lie within the first 500 rows of the view, so this needs a view less than 800 pixels
    // high.
    const int laterBand = BandColour(4)[1];
    // The first band must be on the screen before the lock is taken, or the frozen picture would
    // be of something else.
    ASSERT_TRUE(window_.WaitUntil([&] { return screenGreen() == firstBand; }));
    {
        CaptureLock lock = window_.Browser.LockForCapture();
        EXPECT_TRUE(window_.Browser.IsFrozen());
        // The comma makes 0 the value of the script in place of the undefined that scrollTo
        // returns.
        window_.Browser.EvaluateScript("scrollTo(0, 2000), 0");
        // The page did scroll (the snapshot shows band 4), but the screen did not change.
        const RasterImage visible = testing::SurfaceToImage(window_.Browser.SnapshotVisible());
        EXPECT_EQ(visible.Pixel(width / 2, height / 2 + 100)[1], laterBand);
        // The condition is never true, so this just runs the full 300 ms and gives a wrong repaint
        // the time to reach the screen.
        window_.WaitUntil([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_EQ(screenGreen(), firstBand);
    }
    EXPECT_FALSE(window_.Browser.IsFrozen());
    // The lock ended with the block above, and the scrolling done under it must now appear without
    // another scroll.
    EXPECT_TRUE(window_.WaitUntil([&] { return screenGreen() == laterBand; }, std::chrono::seconds(5)));
}

TEST(WholePageCaptureWithoutPage, BrowserThatNeverLoadedGivesWhite) {
    BrowserWindow window;
    // Nothing is loaded here, so the size asked for is the only source of the image's size; the
    // first and last pixels stand for the whole.
    const RasterImage image = RenderWholePage(window.Browser, {64, 32});
    ASSERT_EQ(image.Width(), 64);
    EXPECT_EQ(image.Pixel(63, 31)[0], 255);
    EXPECT_EQ(image.Pixel(0, 0)[2], 255);
}

}  // namespace
}  // namespace quoralt
