#include "cli/grab/WholePageCapture.h"

#include "base/Error.h"
#include "capture/PageCapture.h"
#include "capture/PagePreload.h"
#include "capture/PageRenderer.h"

namespace quoralt {

GrabbedPage CaptureWholePage(WebBrowser& browser, std::chrono::milliseconds preloadBound) {
    if (preloadBound > std::chrono::milliseconds::zero()) {
        BringPageToRest(browser, preloadBound);
    }
    // The scrolling element, not the body: a standards-mode body's scroll size leaves
    // out its margins.
    const ScrollElementLookup lookup = FindScrollElement(browser);
    if (lookup.Result != LookupResult::Ok || !lookup.Element) {
        throw Error("Interface not supported");
    }
    const PixelPoint size{lookup.Element->ScrollWidth(), lookup.Element->ScrollHeight()};
    if (size.X <= 0 || size.Y <= 0) {
        throw Error("The page has no size");
    }
    GrabbedPage page;
    // Read before the page is let go: an ended page process takes its title along.
    page.Url = browser.LocationURL();
    page.Title = browser.LocationName();
    page.Image = CaptureWholeDocument(browser, LargestSnapshotSide, PageAfterCapture::Released);
    return page;
}

}  // namespace quoralt
