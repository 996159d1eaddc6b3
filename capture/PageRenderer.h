#pragma once

#include <memory>

#include "capture/WebDocument.h"
#include "image/RasterImage.h"

namespace quoralt {

// A size or position in pixels; X is the width, Y the height.
struct PixelPoint {
    int X = 0;
    int Y = 0;
};

enum class LookupResult {
    Ok,
    NoInterface,  // no document or no root element
};

struct ScrollElementLookup {
    LookupResult Result = LookupResult::NoInterface;
    std::shared_ptr<WebElement> Element;  // set only when Result is Ok
};

// The element whose scroll offsets move the page: the root element when it
// reports a non-zero client size, otherwise the body; the root element of a
// document without a body. Throws Error when a
// read of the document fails.
ScrollElementLookup FindScrollElement(BrowserControl& browser);

// Paints the whole page, scrolled tile by tile, into a new 24-bit image of
// exactly requestedSize (the page is stretched when its scroll size differs).
// The result is white where nothing could be painted: no document, no scroll
// element, a tile that failed to paint, or a client area of 4 pixels or less.
// Throws Error when a read or write of the document fails or an image cannot
// be created; nothing is kept then. The view is frozen while it runs, and the
// document is left scrolled to its top-left corner.
RasterImage RenderWholePage(BrowserControl& browser, PixelPoint requestedSize);

}  // namespace quoralt
