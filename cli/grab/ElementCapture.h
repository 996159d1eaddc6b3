#pragma once

#include <chrono>
#include <string>

#include "capture/ElementPicker.h"
#include "image/AlphaPlane.h"
#include "image/PixelRect.h"
#include "image/RasterImage.h"

namespace quoralt {

// The border box of the first element selector matches, where a whole-page capture
// of the page as it is now puts it, grown by inset on each side: CSS pixels, not yet
// clipped to the page. Waits within limit for a match. Throws Error "no element
// matches SELECTOR" when none comes.
PixelRect ElementBox(WebBrowser& browser, ElementPicker& picker, const std::string& selector, int inset,
                     std::chrono::milliseconds limit);

// The part of a page captured at scale device pixels per CSS pixel that box (CSS
// pixels) covers, clipped to the page. Throws Error when none of the box is on it.
RasterImage CutOut(const RasterImage& page, const PixelRect& box, int scale);
// The same part of the page's coverage; an empty (opaque) plane stays empty.
AlphaPlane CutOut(const AlphaPlane& alpha, const PixelRect& box, int scale);

}  // namespace quoralt
