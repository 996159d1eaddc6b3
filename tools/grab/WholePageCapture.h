#pragma once

#include "capture/WebBrowser.h"
#include "image/RasterImage.h"

namespace quoralt {

// The capture of the page as the main window takes it on completion: the scroll size
// of the document's scrolling element, rendered tile by tile at exactly that size.
// Throws Error "Interface not supported" when there is no HTML document with a body,
// and the renderer's failures.
RasterImage CaptureWholePage(WebBrowser& browser);

}  // namespace quoralt
