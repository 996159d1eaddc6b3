#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/WaitBound.h"
#include "image/PageText.h"
#include "image/RasterImage.h"
#include "output/ImageCanvas.h"

namespace quoralt {

// What the output tells the main window about its work. The window alone decides
// what each event means for its commands' enabled states.
enum class OutputEvent {
    PdfCreated,           // a new PDF document is open
    PdfClosed,            // the open PDF document is closed or gone
    PdfPageAdded,         // the preview went into the PDF document as a page
    ListAsksNextAddress,  // the list capture goes to its next address
    ListAddressNoPage,    // that address gave no page: Close PDF is put back as it was
};

// The main window as the output sees it: the preview, the address and title of the page,
// the page flags, the events that change the commands, and the list capture's label. The main window
// implements it; tests answer it with a fake.
class OutputWindow {
public:
    virtual ~OutputWindow() = default;

    // The preview image.
    virtual const RasterImage& PreviewImage() const = 0;
    // The selection in image pixels, if the preview has one.
    virtual std::optional<PixelRect> PreviewSelection() const = 0;
    // Replaces the preview image by its cropped or stamped form and shows it. No
    // selection remains: the whole new image is what was selected.
    virtual void SetPreviewImage(RasterImage image) = 0;
    // What the preview's page says, on the preview image's pixels; null when its
    // capture took no text. Set again whenever the image is cropped or stamped.
    virtual const PageText* PreviewText() const { return nullptr; }
    virtual void SetPreviewText(PageText text) { (void)text; }

    // The address field's text.
    virtual std::string AddressText() const = 0;
    virtual void SetAddressText(const std::string& text) = 0;
    // The current page's title.
    virtual std::string PageTitle() const = 0;
    // The Go command: marks the header pending and navigates to the address field's text.
    // Failures propagate to the caller.
    virtual void Go() = 0;
    // "Grab now!": captures the page as it stands. Failures are handled by the window.
    virtual void GrabNow() = 0;
    // The time a list address has: every wait on its page ends by wholePage, and the
    // page's preload pass, which it can do without, by preload. Default bounds lift them.
    virtual void SetPageBounds(const WaitBound& wholePage, const WaitBound& preload) = 0;

    // The preview's page: whether its header is still to be stamped, and whether
    // the page last asked for has been captured. The session holds the rest of the state.
    virtual bool HeaderPending() const = 0;
    virtual void SetHeaderPending(bool value) = 0;
    virtual bool PageReady() const = 0;
    virtual void SetPageReady(bool value) = 0;

    // Tells the window of an event that changes which commands are enabled.
    virtual void Report(OutputEvent event) = 0;
    // Whether Save is enabled: the list saves a captured page as a click on Save does.
    virtual bool SaveEnabled() const = 0;
    // The caption and handler of the Grab from list command.
    virtual void SetGrabFromListAction(const std::string& caption, std::function<void()> handler) = 0;
    // The red "Please wait while grabbing from list !!!" label.
    virtual void SetListLabelVisible(bool visible) = 0;
};

}  // namespace quoralt
