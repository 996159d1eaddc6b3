/*
 * Captures content that scrolls inside an element of the page by scrolling it one view height at a
 * time and joining the snapshots into one image. Find runs the finder script for both entry
 * points: FindInnerScroller just measures, while CaptureInnerScroller also installs the page
 * object that its tile loop scrolls with and ScrollerRestorer calls at the end. The first snapshot
 * gives the scale, which must be known before the canvas can be planned and allocated.
 */
#include "capture/InnerScrollCapture.h"

#include <cmath>
#include <sstream>

#include "base/Error.h"
#include "base/IgnoredFailure.h"
#include "capture/InnerScrollerFinderSource.h"
#include "capture/InnerScrollerSetupScript.h"
#include "capture/ScrollIndicators.h"
#include "capture/SurfaceCopy.h"

namespace quoralt {

namespace {

// Finds the scroller and, when install is true, keeps it as window.__quoraltScroller.
// Answers "" or "left top clientWidth clientHeight scrollHeight innerWidth".
std::string FinderScript(bool install) {
    return std::string(InnerScrollerSetupScript) + "(" + InnerScrollerFinderScript() + ", " +
           (install ? "true" : "false") + ")";
}

// All in CSS pixels. ViewHeight is the part visible at once, Height the whole scrolled content,
// and InnerWidth the width of the page's window, against which a snapshot is measured.
struct ScrollerGeometry {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int ViewHeight = 0;
    int Height = 0;
    int InnerWidth = 0;
};

std::optional<ScrollerGeometry> Find(WebBrowser& browser, bool install) {
    const std::string answer = browser.EvaluateInOurWorld(FinderScript(install));
    if (answer.empty()) {
        return std::nullopt;
    }
    std::istringstream in(answer);
    ScrollerGeometry geometry;
    in >> geometry.Left >> geometry.Top >> geometry.Width >> geometry.ViewHeight >> geometry.Height >>
        geometry.InnerWidth;
    // ViewHeight is the step of the tile loop, which would never advance at zero, and InnerWidth
    // is a divisor.
    if (!in || geometry.Width <= 0 || geometry.ViewHeight <= 0 || geometry.InnerWidth <= 0) {
        throw Error("The page gave an unreadable size: " + answer);
    }
    return geometry;
}

// Puts the scroller back on every way out of the capture, exceptions included. The script tests
// for the object first, since a new document would not have it. An Error is caught because it must
// not leave a destructor.
class ScrollerRestorer {
public:
    explicit ScrollerRestorer(WebBrowser& browser) : browser_(browser) {}
    ~ScrollerRestorer() {
        try {
            browser_.EvaluateInOurWorld("window.__quoraltScroller && window.__quoraltScroller.restore(), 0");
        } catch (const Error&) {
            LogIgnoredFailure("the page went away; nothing is left to restore");
        }
    }
    ScrollerRestorer(const ScrollerRestorer&) = delete;
    ScrollerRestorer& operator=(const ScrollerRestorer&) = delete;

private:
    WebBrowser& browser_;
};

int Device(int css, double scale) { return static_cast<int>(std::lround(css * scale)); }

}  // namespace

const char* InnerScrollerFinderScript() { return InnerScrollerFinderSource; }

std::optional<InnerScroller> FindInnerScroller(WebBrowser& browser) {
    const std::optional<ScrollerGeometry> geometry = Find(browser, false);
    if (!geometry) {
        return std::nullopt;
    }
    return InnerScroller{geometry->Width, geometry->Height};
}

RasterImage CaptureInnerScroller(WebBrowser& browser, const CaptureCeiling& ceiling, CaptureCut* cut) {
    // Declared first and so released last: on return the indicators go first, then the scroller is
    // restored, and only then does the lock end.
    CaptureLock lock = browser.LockForCapture();
    const std::optional<ScrollerGeometry> found = Find(browser, true);
    // Without a scroller the image is empty and cut stays untouched.
    if (!found) {
        return {};
    }
    ScrollerRestorer restorer(browser);
    // Only once the scroller is found: it is found by its overflow, which this hides.
    ScrollIndicatorsOff indicators(browser);
    ScrollerGeometry area = *found;
    RasterImage canvas;
    double scale = 0;
    // The condition reads area.Height anew each turn, so a height cut by the plan in the first
    // turn also ends the loop earlier.
    for (int top = 0; top < area.Height; top += area.ViewHeight) {
        const std::string offset =
            browser.EvaluateInOurWorld("__quoraltScroller.tile(" + std::to_string(top) + ")");
        const int scrolled = std::stoi(offset);
        Cairo::RefPtr<Cairo::ImageSurface> tile = browser.SnapshotVisible();
        if (scale == 0) {
            // Rounding to hundredths removes the effect of whole-pixel widths: 1601 pixels for
            // 1280 CSS pixels gives 1.25, not 1.2508.
            scale = std::round(tile->get_width() * 100.0 / area.InnerWidth) / 100.0;
            if (scale <= 0) {
                throw Error("The page could not be painted");
            }
            const CaptureCut kept =
                PlanCapture(area.Width, area.Height, scale, TileBytesPerPixel, ceiling, AvailableMemory());
            if (cut != nullptr) {
                *cut = kept;
            }
            area.Width = kept.KeptWidth;
            area.Height = kept.KeptHeight;
            // No fill: the tiles cover every pixel.
            canvas = RasterImage(Device(area.Width, scale), Device(area.Height, scale));
        }
        const int bottom = std::min(top + area.ViewHeight, area.Height);
        // The last tile may not scroll all the way: with 1500 high content in a 600 high view, top
        // 1200 scrolls only to 900, so its rows start 300 below the area's top. The height is the
        // difference of two rounded edges, so tiles meet exactly: at scale 1.25, edges 601 and
        // 1202 become 751 and 1503, which is 752 rows, where rounding 601 alone would give 751 and
        // leave a row empty.
        CopySurfaceRect(tile, Device(area.Left, scale), Device(area.Top + top - scrolled, scale),
                        Device(area.Width, scale), Device(bottom, scale) - Device(top, scale), canvas, 0,
                        Device(top, scale));
    }
    return canvas;
}

}  // namespace quoralt
