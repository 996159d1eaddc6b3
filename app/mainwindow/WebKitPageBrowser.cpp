/*
 * Connects the main window to a browser view and to the capture helpers that work on it. Browser
 * signals go out through the callbacks in events_, while loads, page preparation, settling and
 * drawing come in as calls. The settings given between captures, the preparer and the ceiling, are
 * kept here and used by the later steps. A load leaves its loader in loading_ while it runs, so
 * that another call can end the wait early.
 */
#include "app/mainwindow/WebKitPageBrowser.h"

#include <optional>

#include "base/Error.h"
#include "base/IgnoredFailure.h"
#include "capture/PagePreload.h"
#include "capture/WholePageCapture.h"

namespace quoralt {

WebKitPageBrowser::WebKitPageBrowser(std::string homeAddress, const SiteDataStore& siteData)
    : browser_(std::move(homeAddress), siteData) {
    // The handlers look at events_ when a signal fires, not when they are connected, so SetEvents
    // may come later or replace the callbacks; an unset one is skipped.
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
    // The handlers use this and events_, and events_ is destroyed before browser_, so a signal
    // during the browser's teardown must no longer reach them.
    for (sigc::connection& connection : connections_) {
        connection.disconnect();
    }
}

LoadOutcome WebKitPageBrowser::LoadAddress(const std::string& address, const LoadLimits& limits,
                                           const std::function<bool()>& stopRequested) {
    AddressLoader loader(browser_, limits, AddressLoader::Hooks{{}, stopRequested}, LoadAdvice{},
                         /*signInsToUser=*/true);
    // Points at a local object, so both ways out, the return and the exception, must clear it
    // before loader is destroyed.
    loading_ = &loader;
    try {
        LoadOutcome outcome = loader.Load(address);
        loading_ = nullptr;
        return outcome;
    } catch (...) {
        loading_ = nullptr;
        throw;
    }
}

void WebKitPageBrowser::TakePageAsItStands() {
    if (loading_ != nullptr) {
        loading_->TakeAsItStands();
    }
}

PixelPoint WebKitPageBrowser::PageScrollSize() { return MeasureWholePage(browser_); }

void WebKitPageBrowser::RecoverIfUnresponsive() { browser_.EndPageProcessIfUnresponsive(); }

void WebKitPageBrowser::SetPreparation(const PagePreparation& preparation) {
    if (preparation_ && preparation_->AnswerCookiePopups == preparation.AnswerCookiePopups &&
        preparation_->BlockAds == preparation.BlockAds) {
        return;
    }
    // The old preparer goes before the new one is made, so the two are never on browser_ together.
    // If making the new one fails, preparer_ stays null and PreparePage and AnswerLatePopups do
    // nothing.
    preparer_.reset();
    preparation_ = preparation;
    try {
        preparer_ = std::make_unique<PagePreparer>(browser_, preparation);
    } catch (const Error& error) {
        // The pages are then captured as they come.
        LogIgnoredFailure(std::string("pages are not prepared: ") + error.what());
    }
}

void WebKitPageBrowser::PreparePage(std::chrono::milliseconds limit) {
    if (preparer_) {
        preparer_->PrepareLoadedPage(limit);
    }
}

void WebKitPageBrowser::AnswerLatePopups(std::chrono::milliseconds limit) {
    if (preparer_) {
        preparer_->AnswerLateCookiePopups(limit);
    }
}

void WebKitPageBrowser::BringPageToRest(std::chrono::milliseconds bound) {
    // A page whose scripts watch the scroll is shown a screen at a time; meanwhile
    // the user sees the view as it was. Without a picture of it, the page shows.
    std::optional<CoverWhile> still;
    if (PreloadStepsThroughPage(browser_)) {
        try {
            still.emplace(cover_, browser_.SnapshotVisible());
        } catch (const Error&) {
            LogIgnoredFailure("without a still picture the user sees the page stepped through");
        }
    }
    // The qualified name picks the free function; the bare name would find this method. The still
    // picture is removed when the method ends, also by an exception.
    quoralt::BringPageToRest(browser_, bound, ceiling_.MaxHeight);
}

std::optional<PixelRect> WebKitPageBrowser::ChosenElementBox(PixelPoint pictureSize) {
    return ClipToPicture(picker_.ChosenBox(), pictureSize.X, pictureSize.Y);
}

PageText WebKitPageBrowser::TakePageText() {
    PageText text = TextOfPage(browser_);
    // The browser's own title replaces whatever title came with the text.
    text.Title = browser_.LocationName();
    return text;
}

RasterImage WebKitPageBrowser::RenderWholePage(PixelPoint size) {
    // One pixel per CSS pixel, as the preview and the stored selection count them.
    WholePageOptions options;
    options.Ceiling = ceiling_;
    CaptureCut cut;
    // Cleared before drawing, so that a drawing that throws does not leave the previous page's cut
    // in LastCut.
    lastCut_.clear();
    RasterImage page = DrawWholePage(browser_, size, options, nullptr, &cut);
    lastCut_ = DescribeCut(cut, "MaxHeight", "MaxWidth");
    return page;
}

}  // namespace quoralt
