#pragma once

#include <gtkmm/label.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/mainwindow/PageBrowser.h"
#include "app/mainwindow/WindowSettings.h"
#include "base/Error.h"
#include "capture/ElementPicker.h"

namespace quoralt {

// A browser that does what the test says: records navigation, fires the
// events on request, and gives a page of a chosen size or a failure.
class FakePageBrowser : public PageBrowser {
public:
    std::vector<std::string> Navigations;
    std::vector<std::string> ToolCalls;
    std::optional<std::string> NavigateFailure;
    std::optional<std::string> ToolFailure;
    std::optional<std::string> SizeFailure;
    std::optional<std::string> RenderFailure;
    // What the renders left out of the page, as LastCut tells it.
    std::string Cut;
    std::string Location = "http://127.0.0.1/page.html";
    std::string Title = "A page";
    PixelPoint PageSize{800, 1200};
    std::vector<PixelPoint> Renders;
    std::vector<std::chrono::milliseconds> PreloadBounds;
    std::function<void()> OnRender;

    Gtk::Widget& Widget() override { return view_; }
    void SetEvents(BrowserEvents events) override { events_ = std::move(events); }

    void Navigate(const std::string& address) override {
        if (NavigateFailure) {
            throw Error(*NavigateFailure);
        }
        Navigations.push_back(address);
    }
    void GoBack() override { Tool("GoBack"); }
    void GoForward() override { Tool("GoForward"); }
    void GoHome() override { Tool("GoHome"); }
    void Refresh() override { Tool("Refresh"); }
    void Stop() override { Tool("Stop"); }

    std::string LocationURL() const override { return Location; }
    std::string LocationName() const override { return Title; }
    // The page on show, when it differs from the address being loaded.
    std::optional<std::string> Shown;
    std::string ShownURL() const override { return Shown.value_or(Location); }

    // A list address: navigated, then what Load says (by default the page completes).
    std::function<LoadOutcome(const std::string& address, const std::function<bool()>& stopRequested)> Load;
    std::vector<LoadLimits> LoadLimitsSeen;
    int AsItStandsAsked = 0;
    LoadOutcome LoadAddress(const std::string& address, const LoadLimits& limits,
                            const std::function<bool()>& stopRequested) override {
        Navigate(address);
        LoadLimitsSeen.push_back(limits);
        return Load ? Load(address, stopRequested) : LoadOutcome{LoadOutcome::Kind::Complete, {}};
    }
    void TakePageAsItStands() override { ++AsItStandsAsked; }

    PixelPoint PageScrollSize() override {
        if (SizeFailure) {
            throw Error(*SizeFailure);
        }
        return PageSize;
    }
    void BringPageToRest(std::chrono::milliseconds bound) override { PreloadBounds.push_back(bound); }
    std::string LastCut() const override { return Cut; }
    RasterImage RenderWholePage(PixelPoint size) override {
        Renders.push_back(size);
        if (OnRender) {
            OnRender();
        }
        if (RenderFailure) {
            throw Error(*RenderFailure);
        }
        RasterImage page(size.X, size.Y);
        page.Fill(200, 150, 100);
        return page;
    }

    void RecoverIfUnresponsive() override { Tool("RecoverIfUnresponsive"); }

    // What the page says, and how often a capture took it.
    PageText Text;
    int TextTakes = 0;
    PageText TakePageText() override {
        ++TextTakes;
        return Text;
    }

    // The element the context menu was opened on: its box in the page, before clipping.
    std::optional<PixelRect> ElementBox;
    std::vector<PixelPoint> BoxPictureSizes;
    bool CommandsOffered = true;
    void OfferPageCommands(bool offered) override { CommandsOffered = offered; }
    void HideChosenElement() override { Tool("HideChosenElement"); }
    void ShowHiddenElements() override { Tool("ShowHiddenElements"); }
    std::optional<PixelRect> ChosenElementBox(PixelPoint pictureSize) override {
        BoxPictureSizes.push_back(pictureSize);
        Tool("ChosenElementBox");
        return ElementBox ? ClipToPicture(*ElementBox, pictureSize.X, pictureSize.Y) : std::nullopt;
    }
    void SetWaitBound(const WaitBound& bound) override { Bound = bound; }
    WaitBound Bound;

    // The browser's events, as WebKit would deliver them.
    void FireDownloadBegin() { events_.DownloadBegin(); }
    void FireDownloadComplete() { events_.DownloadComplete(); }
    void FireDocumentComplete(const std::string& url) { events_.DocumentComplete(url); }
    void FirePageCommand(PageCommand command) { events_.PageCommandChosen(command); }
    bool EventsConnected() const { return static_cast<bool>(events_.DocumentComplete); }

private:
    void Tool(const char* name) {
        ToolCalls.emplace_back(name);
        if (ToolFailure) {
            throw Error(*ToolFailure);
        }
    }

    Gtk::Label view_{"browser"};
    BrowserEvents events_;
};

// The live settings as plain fields.
class FakeWindowSettings : public WindowSettings {
public:
    int Timeout = 0;
    bool Auto = false;
    PixelRect Stored;
    bool Pdf = true;
    bool PdfTextOn = true;

    int DownloadTimeout() const override { return Timeout; }
    bool AutoSelect() const override { return Auto; }
    PixelRect StoredSelection() const override { return Stored; }
    bool PdfChosen() const override { return Pdf; }
    bool PdfText() const override { return PdfTextOn; }
};

}  // namespace quoralt
