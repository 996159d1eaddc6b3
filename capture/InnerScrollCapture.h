#pragma once

#include <optional>

#include "capture/CaptureCeiling.h"
#include "capture/WebBrowser.h"
#include "image/RasterImage.h"

namespace quoralt {

// An element that holds the page's content in a scroll area of its own, in a
// page whose document does not scroll (an application-like layout).
struct InnerScroller {
    int Width = 0;   // its client width, CSS pixels
    int Height = 0;  // its scroll height, CSS pixels
};

// The scroll area to capture instead of the document: the one with the largest
// visible area, when the document does not scroll and that area covers at
// least half the view. nullopt otherwise. Throws Error.
std::optional<InnerScroller> FindInnerScroller(WebBrowser& browser);

// A script expression for a function that returns the element FindInnerScroller
// finds, or null: for other scripts of our world that work on that area.
const char* InnerScrollerFinderScript();

// The whole scrollable content of that element at its own width, in device
// pixels, taken screen by screen; its scroll position is restored afterwards.
// Empty when there is no such element. Content beyond the ceiling, or beyond half
// the available memory, is left out below; cut then says how much. Throws Error.
RasterImage CaptureInnerScroller(WebBrowser& browser, const CaptureCeiling& ceiling = {},
                                 CaptureCut* cut = nullptr);

}  // namespace quoralt
