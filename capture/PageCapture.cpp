#include "capture/PageCapture.h"

#include <cmath>
#include <sstream>

#include "base/Error.h"
#include "capture/InnerScrollCapture.h"
#include "capture/PinnedTiles.h"
#include "capture/SurfaceCopy.h"

namespace quoralt {

namespace {

// The document's size in device pixels: scroll size times the device pixel ratio.
bool FitsOneSnapshot(WebBrowser& browser, int limit) {
    std::istringstream size(
        browser.EvaluateScript("(() => { const e = document.scrollingElement || document.documentElement;"
                               " return [e.scrollWidth, e.scrollHeight, devicePixelRatio].join(' '); })()"));
    double width = 0;
    double height = 0;
    double ratio = 0;
    size >> width >> height >> ratio;
    if (!size || ratio <= 0) {
        return false;
    }
    return std::ceil(width * ratio) <= limit && std::ceil(height * ratio) <= limit;
}

}  // namespace

RasterImage CaptureWholeDocument(WebBrowser& browser, int snapshotLimit) {
    if (FindInnerScroller(browser)) {
        return CaptureInnerScroller(browser);
    }
    if (FitsOneSnapshot(browser, snapshotLimit)) {
        try {
            return SurfaceToRasterReleasing(browser.SnapshotFullDocument());
        } catch (const Error&) {
            // Too large for the engine after all (the page grew); tiles can take it.
        }
    }
    return CaptureInPinnedTiles(browser);
}

}  // namespace quoralt
