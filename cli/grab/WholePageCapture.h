#pragma once

#include <chrono>
#include <string>

#include "capture/WebBrowser.h"
#include "image/RasterImage.h"

namespace quoralt {

// A captured page with the address and title it had when it was drawn.
struct GrabbedPage {
    RasterImage Image;
    std::string Url;  // after redirects
    std::string Title;
};

// The capture of the page as the main window takes it on completion: the whole
// document in device pixels, each fixed and sticky element once. With a preload
// bound above zero, the page is first brought to rest (lazy content loaded)
// within that bound. The page is let go: a large page's process is ended once it
// is drawn, and the next load starts a fresh one. Throws Error "Interface not
// supported" when there is no HTML document with a body, and the capture's
// failures.
GrabbedPage CaptureWholePage(WebBrowser& browser,
                             std::chrono::milliseconds preloadBound = std::chrono::milliseconds::zero());

}  // namespace quoralt
