/*
 * Captures a page view by view and joins the pieces into one canvas. The setup script reports the
 * page's geometry, its tile function scrolls and answers with scroll offsets, and CopySurfaceRect
 * takes the matching part of each snapshot. The first snapshot fixes the scale and the size to
 * keep, so the canvas is made only then.
 */
#include "capture/PinnedTiles.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "base/Error.h"
#include "base/IgnoredFailure.h"
#include "capture/PinnedTilesSetupScript.h"
#include "capture/ScrollIndicators.h"
#include "capture/SurfaceCopy.h"

namespace quoralt {

namespace {

// The test on the object lets this run when setup left none behind, and the trailing 0 gives the
// script a plain value to return.
constexpr char RestoreScript[] = "window.__quoraltPins && window.__quoraltPins.restore(), 0";

struct PageGeometry {
    int PageWidth = 0;
    int PageHeight = 0;
    int ViewWidth = 0;
    int ViewHeight = 0;
    int InnerWidth = 0;
};

PageGeometry ReadGeometry(const std::string& text) {
    std::istringstream in(text);
    PageGeometry geometry;
    in >> geometry.PageWidth >> geometry.PageHeight >> geometry.ViewWidth >> geometry.ViewHeight >>
        geometry.InnerWidth;
    // A short or non-numeric answer leaves the stream failed. A view size of 0 would keep the tile
    // loops from advancing, and InnerWidth is a divisor later.
    if (!in || geometry.ViewWidth <= 0 || geometry.ViewHeight <= 0 || geometry.InnerWidth <= 0) {
        throw Error("The page gave an unreadable size: " + text);
    }
    return geometry;
}

// Restores the page however the capture ends.
class PinsRestorer {
public:
    explicit PinsRestorer(WebBrowser& browser) : browser_(browser) {}
    // An exception leaving a destructor would end the program, so the failure is only logged.
    ~PinsRestorer() {
        try {
            browser_.EvaluateInOurWorld(RestoreScript);
        } catch (const Error&) {
            LogIgnoredFailure("the page went away or does not answer; nothing is left to restore");
        }
    }
    PinsRestorer(const PinsRestorer&) = delete;
    PinsRestorer& operator=(const PinsRestorer&) = delete;

private:
    WebBrowser& browser_;
};

// Callers round edges and subtract, so neighbouring tiles meet without a gap. At scale 1.5 with a
// view 333 wide, the edges 0, 333 and 666 become 0, 500 and 999: tiles of 500 and 499 pixels.
int Device(int css, double scale) { return static_cast<int>(std::lround(css * scale)); }

}  // namespace

RasterImage CaptureInPinnedTiles(WebBrowser& browser, const CaptureCeiling& ceiling, CaptureCut* cut) {
    // Declared first and so released last: indicators and pins are put back while the lock is
    // still held.
    CaptureLock lock = browser.LockForCapture();
    const PageGeometry page = ReadGeometry(browser.EvaluateInOurWorld(PinnedTilesSetupScript));
    PinsRestorer restorer(browser);
    ScrollIndicatorsOff indicators(browser);
    // An empty page counts as one pixel, so the loops run at least once.
    int width = std::max(page.PageWidth, 1);
    int height = std::max(page.PageHeight, 1);

    RasterImage canvas;
    std::optional<double> scale;
    for (int top = 0; top < height; top += page.ViewHeight) {
        for (int left = 0; left < width; left += page.ViewWidth) {
            std::istringstream offsets(browser.EvaluateInOurWorld(
                "__quoraltPins.tile(" + std::to_string(left) + ", " + std::to_string(top) + ")"));
            int scrollX = 0;
            int scrollY = 0;
            offsets >> scrollX >> scrollY;
            Cairo::RefPtr<Cairo::ImageSurface> tile = browser.SnapshotVisible();
            if (!scale) {
                // Snapshots come in device pixels; the view's CSS width gives the scale.
                scale = std::round(tile->get_width() * 100.0 / page.InnerWidth) / 100.0;
                if (*scale <= 0) {
                    throw Error("The page could not be painted");
                }
                const CaptureCut kept =
                    PlanCapture(width, height, *scale, TileBytesPerPixel, ceiling, AvailableMemory());
                if (cut != nullptr) {
                    *cut = kept;
                }
                // The loop conditions read these, so tiles beyond the kept part are never visited.
                width = kept.KeptWidth;
                height = kept.KeptHeight;
                // No fill: the tiles cover every pixel.
                canvas = RasterImage(Device(width, *scale), Device(height, *scale));
            }
            const int right = std::min(left + page.ViewWidth, width);
            const int bottom = std::min(top + page.ViewHeight, height);
            // The scroll may stop short of the tile: with top 2000 and scrollY 1500, the copy
            // starts 500 CSS pixels down the snapshot.
            CopySurfaceRect(tile, Device(left - scrollX, *scale), Device(top - scrollY, *scale),
                            Device(right, *scale) - Device(left, *scale),
                            Device(bottom, *scale) - Device(top, *scale), canvas, Device(left, *scale),
                            Device(top, *scale));
        }
    }
    return canvas;
}

}  // namespace quoralt
