#pragma once

#include <chrono>

#include "capture/WebBrowser.h"
#include "image/RasterImage.h"

namespace quoralt {

// The capture of the page as the main window takes it on completion: the whole
// document in device pixels, each fixed and sticky element once. With a preload
// bound above zero, the page is first brought to rest (lazy content loaded)
// within that bound. Throws Error "Interface not supported" when there is no
// HTML document with a body, and the capture's failures.
RasterImage CaptureWholePage(WebBrowser& browser,
                             std::chrono::milliseconds preloadBound = std::chrono::milliseconds::zero());

}  // namespace quoralt
