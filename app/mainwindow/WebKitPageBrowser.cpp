#include "app/mainwindow/WebKitPageBrowser.h"

#include <optional>

#include "base/Error.h"
#include "capture/BitmapCopy.h"
#include "capture/InnerScrollCapture.h"
#include "capture/PageCapture.h"
#include "capture/PagePreload.h"

namespace quoralt {

WebKitPageBrowser::WebKitPageBrowser(std::string homeAddress, const SiteDataStore& siteData)
    : browser_(std::move(homeAddress), siteData) {
    connections_.push_back(browser_.signal_download_begin().connect([this] {
        if (events_.DownloadBegin) {
            events_.DownloadBegin();
        }
    }));
    connections_.push_back(browser_.signal_download_complete().connect([this] {
        if (events_.DownloadComplete) {
            events_.DownloadComplete();
        }
    }));
    connections_.push_back(browser_.signal_document_complete().connect([this](const std::string& url) {
        if (events_.DocumentComplete) {
            events_.DocumentComplete(url);
        }
    }));
}

WebKitPageBrowser::~WebKitPageBrowser() {
    for (sigc::connection& connection : connections_) {
        connection.disconnect();
    }
}

PixelPoint WebKitPageBrowser::PageScrollSize() {
    // The scrolling element, not the body: a standards-mode body's scroll size
    // leaves out its margins and would squeeze every capture.
    const ScrollElementLookup lookup = FindScrollElement(browser_);
    if (lookup.Result != LookupResult::Ok || !lookup.Element) {
        throw Error("Interface not supported", ErrorKind::Unsupported);
    }
    // A page that holds its content in one scroll area is captured as that area.
    if (const std::optional<InnerScroller> inner = FindInnerScroller(browser_)) {
        return PixelPoint{inner->Width, inner->Height};
    }
    return PixelPoint{lookup.Element->ScrollWidth(), lookup.Element->ScrollHeight()};
}

void WebKitPageBrowser::RecoverIfUnresponsive() { browser_.EndPageProcessIfUnresponsive(); }

void WebKitPageBrowser::BringPageToRest(std::chrono::milliseconds bound) {
    // A page whose scripts watch the scroll is shown a screen at a time; meanwhile
    // the user sees the view as it was. Without a picture of it, the page shows.
    std::optional<CoverWhile> still;
    if (PreloadStepsThroughPage(browser_)) {
        try {
            still.emplace(cover_, browser_.SnapshotVisible());
        } catch (const Error&) {
        }
    }
    quoralt::BringPageToRest(browser_, bound);
}

RasterImage WebKitPageBrowser::RenderWholePage(PixelPoint size) {
    // Each fixed and sticky element once, as the engine draws the whole document.
    RasterImage page = CaptureWholeDocument(browser_);
    if (page.Width() == size.X && page.Height() == size.Y) {
        return page;
    }
    RasterImage sized(size.X, size.Y);
    StretchAnd(page, sized);
    return sized;
}

}  // namespace quoralt
