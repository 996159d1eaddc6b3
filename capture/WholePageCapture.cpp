#include "capture/WholePageCapture.h"

#include <algorithm>
#include <optional>

#include "base/Error.h"
#include "base/IgnoredFailure.h"
#include "capture/BitmapCopy.h"
#include "capture/InnerScrollCapture.h"
#include "capture/PageTextCollection.h"

namespace quoralt {

PixelPoint MeasureWholePage(WebBrowser& browser) {
    // The scrolling element, not the body: a standards-mode body's scroll size
    // leaves out its margins and would squeeze every capture.
    const ScrollElementLookup lookup = FindScrollElement(browser);
    if (lookup.Result != LookupResult::Ok || !lookup.Element) {
        throw Error("The page has no document to capture", ErrorKind::Unsupported);
    }
    // A page that holds its content in one scroll area is captured as that area.
    if (const std::optional<InnerScroller> inner = FindInnerScroller(browser)) {
        return PixelPoint{inner->Width, inner->Height};
    }
    return PixelPoint{lookup.Element->ScrollWidth(), lookup.Element->ScrollHeight()};
}

RasterImage DrawWholePage(WebBrowser& browser, PixelPoint size, const WholePageOptions& options,
                          AlphaPlane* alpha, CaptureCut* cut) {
    if (options.EmptyPageFails && (size.X <= 0 || size.Y <= 0)) {
        throw Error("The page has no size", ErrorKind::BadData);
    }
    const bool keepAlpha = options.KeepAlpha && options.Scale == WholePageOptions::Pixels::Device;
    CaptureCut kept;
    RasterImage page = CaptureWholeDocument(browser, options.SnapshotLimit, options.After,
                                            keepAlpha ? alpha : nullptr, options.Ceiling, &kept);
    if (kept.Why != CaptureCut::Reason::None) {
        // The picture holds the page's top left part; stretching it to the whole would lie.
        size = PixelPoint{std::min(size.X, kept.KeptWidth), std::min(size.Y, kept.KeptHeight)};
    }
    if (cut != nullptr) {
        *cut = kept;
    }
    if (options.Scale == WholePageOptions::Pixels::Device ||
        (page.Width() == size.X && page.Height() == size.Y)) {
        return page;
    }
    RasterImage sized(size.X, size.Y);
    StretchAnd(page, sized);
    return sized;
}

PageText TextOfPage(WebBrowser& browser) {
    try {
        // A page captured as its scroll area has its words placed on that area.
        return CollectPageText(browser,
                               FindInnerScroller(browser) ? TextSource::InnerScroller : TextSource::Document);
    } catch (const Error&) {
        LogIgnoredFailure("the page's text is left out of its capture");
        return {};
    }
}

WholePage CaptureWholePage(WebBrowser& browser, const WholePageOptions& options) {
    const PixelPoint size = MeasureWholePage(browser);
    WholePage page;
    // Read before the page is let go: an ended page process takes its title along.
    page.Url = browser.LocationURL();
    page.Title = browser.LocationName();
    if (options.CollectText) {
        // Before drawing, which may end the page's process.
        page.Text = TextOfPage(browser);
        page.Text.Title = page.Title;
    }
    page.Image = DrawWholePage(browser, size, options, &page.Alpha, &page.Cut);
    const int drawnWidth =
        page.Cut.Why == CaptureCut::Reason::None ? size.X : std::min(size.X, page.Cut.KeptWidth);
    if (drawnWidth > 0) {
        page.TextScale = static_cast<double>(page.Image.Width()) / drawnWidth;
    }
    return page;
}

}  // namespace quoralt
