#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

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

// How one address of a list went in the window.
struct ListPage {
    enum class Result {
        Captured,     // the page completed and the preview holds it
        AsItStands,   // the limit passed while it still loaded; the preview holds it as it stood
        NotLoaded,    // nothing of the address to capture (refused, barred, never answered)
        NotCaptured,  // it loaded, but its capture failed
        Stopped,      // the stop request ended the wait; the preview is as it was
    };
    Result Outcome = Result::NotLoaded;
    std::string Reason;  // why, for every result but Captured and Stopped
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
    // One address of a list: loaded as Go loads it, then captured into the preview as a
    // completed page is. Every wait ends by limit (the capture of a page taken as it
    // stands gets a short grace beyond it), and at once when stopRequested() turns true.
    // Never throws: what went wrong is in the result.
    virtual ListPage LoadAndCapture(const std::string& address, std::chrono::seconds limit,
                                    const std::function<bool()>& stopRequested) = 0;

    // Whether the preview's header is still to be stamped.
    virtual bool HeaderPending() const = 0;
    virtual void SetHeaderPending(bool value) = 0;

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
