#pragma once

#include <string>

#include "capture/PageCapture.h"
#include "capture/PageRenderer.h"
#include "capture/WebBrowser.h"
#include "image/PageText.h"
#include "image/RasterImage.h"

namespace quoralt {

// How a whole-page capture is taken. The main window and quoralt-grab differ only here.
struct WholePageOptions {
    // Css: the picture has one pixel per CSS pixel of the page, as the preview shows it.
    // Device: it keeps the engine's device pixels (a view scaled by 2 gives twice as many).
    enum class Pixels { Css, Device };
    Pixels Scale = Pixels::Css;
    // What becomes of the page once it is drawn.
    PageAfterCapture After = PageAfterCapture::Kept;
    // Beyond this many device pixels on a side the page is drawn in tiles.
    int SnapshotLimit = LargestSnapshotSide;
    // A page without width or height is a failure rather than an empty picture.
    bool EmptyPageFails = false;
    // Keep the coverage of what the page paints (device pixels only), for a browser
    // drawing on no background.
    bool KeepAlpha = false;
    // The largest picture taken; a larger page is cut (see CaptureWholeDocument).
    CaptureCeiling Ceiling;
    // Take the page's words, links and headings with the picture (see CollectPageText).
    bool CollectText = false;
};

// A captured page with the address and title it had when it was drawn.
struct WholePage {
    RasterImage Image;
    // Empty when the picture is opaque or its coverage was not asked for.
    AlphaPlane Alpha;
    std::string Url;  // after redirects
    std::string Title;
    // What of the page was left out, if anything, in CSS pixels.
    CaptureCut Cut;
    // What the page said when it was drawn, in its CSS pixels, when the options asked
    // for it; TextScale picture pixels per CSS pixel. A page captured as one scroll area
    // of its own, and a page whose text could not be taken, give the title only.
    PageText Text;
    double TextScale = 1.0;
};

// The size of the page in CSS pixels: the scroll size of the document's scrolling
// element, or of the one scroll area that holds a page's content (the root element
// of a document without a body). Throws Error when there is no document with a root
// to measure.
PixelPoint MeasureWholePage(WebBrowser& browser);

// The page drawn whole (each fixed and sticky element once), for a page measured at
// size; its coverage goes to alpha when the options keep it, and what the ceiling
// left out to cut. Throws Error.
RasterImage DrawWholePage(WebBrowser& browser, PixelPoint size, const WholePageOptions& options,
                          AlphaPlane* alpha = nullptr, CaptureCut* cut = nullptr);

// What the page says as CollectPageText takes it, for a capture of the whole page:
// nothing for a page captured as one scroll area of its own (its words would need that
// area's offsets) or when the text cannot be taken, which is logged; a picture without
// its text is still the capture. The title is left to the caller.
PageText TextOfPage(WebBrowser& browser);

// Measures and draws the page. The address and title are read before the page can
// be let go.
WholePage CaptureWholePage(WebBrowser& browser, const WholePageOptions& options);

}  // namespace quoralt
