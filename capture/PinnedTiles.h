#pragma once

#include "capture/CaptureCeiling.h"
#include "capture/WebBrowser.h"
#include "image/RasterImage.h"

namespace quoralt {

// The whole page in device pixels, taken screen by screen for pages too large
// for one snapshot. Every fixed and sticky element appears once: each is
// measured at scroll position 0 and, in the same script call that scrolls to a
// tile, moved back (CSS translate) to its page position there. Fixed boxes tied
// to the bottom of the view go to the end of the page; all others, including
// boxes as high as the view, stay where they are at the top of the page. Sticky
// boxes stay where they fall in the flow. The view is frozen meanwhile; styles
// and the scroll position are restored afterwards. A page beyond the ceiling, or
// beyond half the available memory, is taken from its top left corner only; cut
// then says how much. Throws Error.
RasterImage CaptureInPinnedTiles(WebBrowser& browser, const CaptureCeiling& ceiling = {},
                                 CaptureCut* cut = nullptr);

}  // namespace quoralt
