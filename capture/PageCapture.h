#pragma once

#include <chrono>

#include "capture/CaptureCeiling.h"
#include "capture/WebBrowser.h"
#include "image/AlphaPlane.h"
#include "image/RasterImage.h"

namespace quoralt {

// WebKit cannot draw a snapshot beyond this many device pixels on a side.
constexpr int LargestSnapshotSide = 32767;

// What becomes of the page once the engine has drawn it. A caller that has no
// further use for the page (a command-line capture) lets it go before the drawing
// is copied, so the page's decoded pictures, the engine's drawing and the copy are
// never all held at once.
enum class PageAfterCapture { Kept, Released };

// The whole page as the engine lays it out for a view as large as the
// document, in device pixels: each fixed and sticky element once. Up to
// snapshotLimit device pixels on each side it is WebKit's own full-document
// snapshot; beyond that, or when that snapshot fails, it is taken in pinned
// tiles (see CaptureInPinnedTiles). A page whose document does not scroll but
// holds its content in one large scroll area gives that area's whole content
// (see CaptureInnerScroller). Inner scroll areas are drawn without their overlay
// scroll indicators (see ScrollIndicatorsOff). The page is left as it was, unless
// it is Released: then a large page's process may have been ended. When alpha is
// given, it receives the coverage of a page drawn in one snapshot (on a browser
// without background, see WebBrowser::SetTransparentBackground); a page drawn in
// tiles or as its scroll area is opaque, and alpha is left empty. The memory the
// capture will take is known before it is allocated: a page beyond the ceiling
// or beyond half the available memory is taken in tiles from its top left corner
// only, and cut says how much was kept. Throws Error.
RasterImage CaptureWholeDocument(WebBrowser& browser, int snapshotLimit = LargestSnapshotSide,
                                 PageAfterCapture after = PageAfterCapture::Kept, AlphaPlane* alpha = nullptr,
                                 const CaptureCeiling& ceiling = {}, CaptureCut* cut = nullptr);

}  // namespace quoralt
