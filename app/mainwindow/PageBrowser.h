#pragma once

#include <gtkmm/widget.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/WaitBound.h"
#include "capture/AddressLoader.h"
#include "capture/CaptureCeiling.h"
#include "capture/PagePreparationOptions.h"
#include "capture/PageRenderer.h"
#include "image/PageText.h"
#include "image/PixelRect.h"
#include "image/RasterImage.h"

namespace quoralt {

// Our commands in the page's context menu.
enum class PageCommand {
    HideElement,         // "Hide from the capture"
    SelectElement,       // "Select this element"
    ShowHiddenElements,  // "Show hidden elements"
};

// The browser's three events, and the user's choice from the page's context menu, as
// the main window handles them.
struct BrowserEvents {
    std::function<void()> DownloadBegin;
    std::function<void()> DownloadComplete;
    std::function<void(const std::string& url)> DocumentComplete;
    std::function<void(PageCommand)> PageCommandChosen;
};

// The browser as the main window drives it: navigation, the page's address
// and title, and the capture of the whole page. Every operation throws Error
// on failure; the caller decides whether the user sees it.
class PageBrowser {
public:
    virtual ~PageBrowser() = default;

    // The view to pack into the window.
    virtual Gtk::Widget& Widget() = 0;
    // Events are delivered on the GTK main thread, from the main loop.
    virtual void SetEvents(BrowserEvents events) = 0;

    virtual void Navigate(const std::string& address) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;

    virtual std::string LocationURL() const = 0;
    virtual std::string LocationName() const = 0;
    // The address of the page on show; while a new address has not yet shown
    // anything of its own, that of the page before it.
    virtual std::string ShownURL() const { return LocationURL(); }

    // Loads the address and waits until it can be captured or has failed, within the
    // limits, or until stopRequested() turns true; the browser's events go on meanwhile.
    // Sign-ins are left to the user, through the engine's own box.
    virtual LoadOutcome LoadAddress(const std::string& address, const LoadLimits& limits,
                                    const std::function<bool()>& stopRequested) = 0;
    // Ends a LoadAddress wait with the page as it stands ("Grab now!").
    virtual void TakePageAsItStands() = 0;

    // The whole page's size: the scroll size of the document's scrolling
    // element (the root element of a document without a body). Throws Error
    // when there is no document with a root element.
    virtual PixelPoint PageScrollSize() = 0;
    // What is done to each page before its capture (cookie pop-ups, ads); it
    // applies from the next load on.
    virtual void SetPreparation(const PagePreparation& preparation) { (void)preparation; }
    // Readies the loaded page for its capture (its cookie pop-up answered, say),
    // waiting at most limit for what it waits for.
    virtual void PreparePage(std::chrono::milliseconds limit) { (void)limit; }
    // Just before the drawing: answers a cookie pop-up that came after PreparePage (during
    // the preload, say), waiting at most limit; at once where none came.
    virtual void AnswerLatePopups(std::chrono::milliseconds limit) { (void)limit; }
    // Loads what the page holds back until it is scrolled to (lazy images,
    // content added on scrolling), within bound; the page is left as it was.
    virtual void BringPageToRest(std::chrono::milliseconds bound) { (void)bound; }
    // The whole page painted into a new image of exactly the given size; a page
    // beyond the ceiling gives its top left part (see LastCut).
    virtual RasterImage RenderWholePage(PixelPoint size) = 0;
    // What the page says, placed as RenderWholePage draws it (one pixel per CSS
    // pixel); the title only when its text cannot be had.
    virtual PageText TakePageText() { return PageText{LocationName(), {}, {}, {}}; }
    // The largest picture RenderWholePage takes, in CSS pixels.
    virtual void SetCaptureCeiling(const CaptureCeiling& ceiling) { (void)ceiling; }
    // What the last RenderWholePage left out of the page, as a sentence for the
    // user (naming the setting that decided it); empty when it kept all.
    virtual std::string LastCut() const { return {}; }
    // Ends the page's process when it no longer answers (a script that never returns),
    // so that the next address loads in a fresh one.
    virtual void RecoverIfUnresponsive() {}
    // Every wait on the page ends by this bound: a list address's whole time.
    virtual void SetWaitBound(const WaitBound& bound) { (void)bound; }

    // Whether the page's context menu offers our commands; it does from the start.
    virtual void OfferPageCommands(bool offered) = 0;
    // The element the page's context menu was last opened on ("chosen"): hidden from
    // the capture with the page's layout kept, and all of this page's hidden elements
    // shown again.
    virtual void HideChosenElement() = 0;
    virtual void ShowHiddenElements() = 0;
    // The chosen element's border box in a capture of the page as it is now, clipped
    // to a picture of pictureSize; nullopt when no part of it lies there.
    virtual std::optional<PixelRect> ChosenElementBox(PixelPoint pictureSize) = 0;
};

}  // namespace quoralt
