/*
 * Declares the window's browser as one object that owns the web view, the cover laid over it, the
 * element picker and the context menu. Simple commands go straight to browser_; those that need
 * several steps or kept state are in the source file. The cover, picker and menu are all built on
 * browser_, so the order of the members matters.
 */
#pragma once

#include <sigc++/connection.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/mainwindow/PageBrowser.h"
#include "app/mainwindow/PageContextMenu.h"
#include "app/mainwindow/ViewCover.h"
#include "capture/ElementPicker.h"
#include "capture/PagePreparation.h"
#include "capture/WebBrowser.h"

namespace quoralt {

// The main window's browser over our WebKitGTK layer.
class WebKitPageBrowser : public PageBrowser {
public:
    explicit WebKitPageBrowser(std::string homeAddress, const SiteDataStore& siteData = {});
    ~WebKitPageBrowser() override;

    // The cover's overlay is handed out instead of the bare view; a still picture could not lie
    // over the page otherwise.
    Gtk::Widget& Widget() override { return cover_.Widget(); }
    void SetEvents(BrowserEvents events) override { events_ = std::move(events); }

    // Uses no AddressLoader and leaves loading_ alone, so TakePageAsItStands has no hold on a page
    // opened this way.
    void Navigate(const std::string& address) override { browser_.Navigate(address); }
    void GoBack() override { browser_.GoBack(); }
    void GoForward() override { browser_.GoForward(); }
    void GoHome() override { browser_.GoHome(); }
    void Refresh() override { browser_.Refresh(); }
    void Stop() override { browser_.Stop(); }

    std::string LocationURL() const override { return browser_.LocationURL(); }
    std::string LocationName() const override { return browser_.LocationName(); }
    std::string ShownURL() const override { return browser_.ShownURL(); }
    LoadOutcome LoadAddress(const std::string& address, const LoadLimits& limits,
                            const std::function<bool()>& stopRequested) override;
    void TakePageAsItStands() override;

    PixelPoint PageScrollSize() override;
    void SetPreparation(const PagePreparation& preparation) override;
    void PreparePage(std::chrono::milliseconds limit) override;
    void AnswerLatePopups(std::chrono::milliseconds limit) override;
    void BringPageToRest(std::chrono::milliseconds bound) override;
    RasterImage RenderWholePage(PixelPoint size) override;
    PageText TakePageText() override;
    // Takes effect at the next BringPageToRest, which uses its MaxHeight, and the next
    // RenderWholePage.
    void SetCaptureCeiling(const CaptureCeiling& ceiling) override { ceiling_ = ceiling; }
    std::string LastCut() const override { return lastCut_; }
    void RecoverIfUnresponsive() override;
    void SetWaitBound(const WaitBound& bound) override { browser_.SetWaitBound(bound); }

    void OfferPageCommands(bool offered) override { contextMenu_.SetOffered(offered); }
    void HideChosenElement() override { picker_.HideChosen(); }
    void ShowHiddenElements() override { picker_.ShowHidden(); }
    std::optional<PixelRect> ChosenElementBox(PixelPoint pictureSize) override;

    WebBrowser& Layer() { return browser_; }
    const ViewCover& Cover() const { return cover_; }

private:
    // Must stay ahead of cover_, picker_ and contextMenu_: they are initialized from it, and
    // members are destroyed in reverse order, so it also outlives them.
    WebBrowser browser_;
    ViewCover cover_{browser_.Widget()};
    BrowserEvents events_;
    // Made when the settings are first applied.
    std::unique_ptr<PagePreparer> preparer_;
    // The settings last applied. Empty until the first SetPreparation, so that first call cannot
    // be taken for a repeat.
    std::optional<PagePreparation> preparation_;
    CaptureCeiling ceiling_;
    // Describes what the latest RenderWholePage cut off; empty before the first one.
    std::string lastCut_;
    // A sigc::connection does not disconnect when it is destroyed, so the destructor goes through
    // this list.
    std::vector<sigc::connection> connections_;
    // The loader of the address being loaded by LoadAddress, while it waits.
    AddressLoader* loading_ = nullptr;
    // Installed before the first page loads, so every page gets the listener.
    ElementPicker picker_{browser_};
    PageContextMenu contextMenu_{browser_, picker_, [this](PageCommand command) {
                                     if (events_.PageCommandChosen) {
                                         events_.PageCommandChosen(command);
                                     }
                                 }};
};

}  // namespace quoralt
