#include "capture/PageCapture.h"

#include <cmath>
#include <cstddef>
#include <sstream>
#include <utility>

#include "base/Error.h"
#include "base/IgnoredFailure.h"
#include "capture/InnerScrollCapture.h"
#include "capture/PinnedTiles.h"
#include "capture/ScrollIndicators.h"
#include "capture/SurfaceCopy.h"

namespace quoralt {

namespace {

// A drawing of this size or more (a 1280 px wide page about 13,000 px high) is
// worth ending the page's process for, when the caller lets the page go.
constexpr std::size_t ReleaseFrom = std::size_t{64} << 20;

std::size_t SurfaceBytes(const Cairo::RefPtr<Cairo::ImageSurface>& surface) {
    return surface ? static_cast<std::size_t>(surface->get_stride()) *
                         static_cast<std::size_t>(surface->get_height())
                   : 0;
}

// Whether the document, at its scroll size times the device pixel ratio, fits one
// snapshot, and fits it whole within the ceiling and the memory at hand.
bool FitsOneSnapshot(WebBrowser& browser, int limit, const CaptureCeiling& ceiling) {
    std::istringstream size(browser.EvaluateInOurWorld(
        "(() => { const e = document.scrollingElement || document.documentElement;"
        " return [e.scrollWidth, e.scrollHeight, devicePixelRatio].join(' '); })()"));
    double width = 0;
    double height = 0;
    double ratio = 0;
    size >> width >> height >> ratio;
    if (!size || ratio <= 0) {
        return false;
    }
    if (std::ceil(width * ratio) > limit || std::ceil(height * ratio) > limit) {
        return false;
    }
    try {
        return PlanCapture(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)), ratio,
                           SnapshotBytesPerPixel, ceiling, AvailableMemory())
                   .Why == CaptureCut::Reason::None;
    } catch (const Error&) {
        return false;  // the tiles need less and say what is missing
    }
}

// Captures screen by screen draw each screen twice without composited layers;
// they are turned on for such a capture, and off again after it.
class LayersWhileStepping {
public:
    explicit LayersWhileStepping(WebBrowser& browser)
        : browser_(browser), wereOn_(browser.CompositedLayers()) {
        if (!wereOn_) {
            browser_.SetCompositedLayers(true);
        }
    }
    ~LayersWhileStepping() {
        if (!wereOn_) {
            browser_.SetCompositedLayers(false);
        }
    }
    LayersWhileStepping(const LayersWhileStepping&) = delete;
    LayersWhileStepping& operator=(const LayersWhileStepping&) = delete;

private:
    WebBrowser& browser_;
    bool wereOn_;
};

}  // namespace

RasterImage CaptureWholeDocument(WebBrowser& browser, int snapshotLimit, PageAfterCapture after,
                                 AlphaPlane* alpha, const CaptureCeiling& ceiling, CaptureCut* cut) {
    if (alpha != nullptr) {
        *alpha = AlphaPlane();  // opaque, unless the one snapshot tells otherwise
    }
    if (cut != nullptr) {
        *cut = CaptureCut();
    }
    if (FindInnerScroller(browser)) {
        LayersWhileStepping layers(browser);
        return CaptureInnerScroller(browser, ceiling, cut);
    }
    if (FitsOneSnapshot(browser, snapshotLimit, ceiling)) {
        try {
            Cairo::RefPtr<Cairo::ImageSurface> drawing;
            {
                ScrollIndicatorsOff indicators(browser);
                drawing = browser.SnapshotFullDocument();
            }
            if (after == PageAfterCapture::Released && SurfaceBytes(drawing) >= ReleaseFrom) {
                // A fresh page process costs the next load a fraction of a second;
                // worth it only when the page holds much memory.
                browser.EndPageProcess();
            }
            return SurfaceToRasterReleasing(std::move(drawing), alpha);
        } catch (const Error&) {
            LogIgnoredFailure("too large for one snapshot after all (the page grew); tiles take it");
        }
    }
    LayersWhileStepping layers(browser);
    return CaptureInPinnedTiles(browser, ceiling, cut);
}

}  // namespace quoralt
