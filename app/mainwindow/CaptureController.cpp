#include "app/mainwindow/CaptureController.h"

namespace quoralt {

CaptureController::CaptureController(Parts parts) : parts_(parts) {}

void CaptureController::DocumentComplete(const std::string& url) {
    // The renderer waits for WebKit in a nested main loop; a timer firing in
    // there must not start a second capture over the first.
    if (capturing_) {
        return;
    }
    parts_.Flags.HeaderPending = true;
    parts_.Loading.StopTimeout();
    parts_.Address.set_text(parts_.Browser.ShownURL());
    parts_.Commands.DocumentCompleting();
    parts_.Loading.ResetLoadingDisplay();
    if (url == "about:blank") {
        return;
    }
    capturing_ = true;
    try {
        CaptureWholePage();
    } catch (...) {
        capturing_ = false;
        throw;
    }
    capturing_ = false;
}

void CaptureController::CaptureWholePage() {
    // In a list, the preparation and the pass count inside the address's own limit: a
    // page taken as it stood at its limit is captured without them.
    parts_.Browser.PreparePage(parts_.PreloadBound.Cap(PrepareBound));
    const std::chrono::milliseconds preloadBound = parts_.PreloadBound.Cap(PreloadBound);
    if (parts_.Settings.Preload() && preloadBound > std::chrono::milliseconds::zero()) {
        parts_.Browser.BringPageToRest(preloadBound);
    }
    // The consent watch ran beside the preload: a pop-up that came meanwhile goes now.
    parts_.Browser.AnswerLatePopups(parts_.PreloadBound.Cap(PrepareBound));
    const PixelPoint size = parts_.Browser.PageScrollSize();
    // Taken before the drawing, as the page is when it is captured.
    parts_.PreviewText.reset();
    if (parts_.Settings.PdfText()) {
        parts_.PreviewText = parts_.Browser.TakePageText();
    }
    parts_.Preview.Clear();
    // The preview takes the rendered page over; no second copy stays behind.
    parts_.Preview.TakeBitmap(parts_.Browser.RenderWholePage(size));
    parts_.Preview.Fit();
    if (const std::string cut = parts_.Browser.LastCut(); !cut.empty()) {
        // The picture is the page's top: true, but not the whole page.
        const std::string note = "Captured the top of the page: " + cut;
        parts_.Caption.ShowNote(note);
        if (parts_.Log) {
            parts_.Log(parts_.Browser.LocationURL() + ": " + note);
        }
    }
    // The preview works in image pixels throughout.
    if (parts_.Settings.AutoSelect()) {
        const PixelRect stored = parts_.Settings.StoredSelection();
        parts_.Preview.Select(stored.X1, stored.Y1, stored.X2, stored.Y2);
    }
    parts_.Commands.ApplyRule(parts_.Settings.PdfChosen(), parts_.Session.PdfOpen);
    parts_.Flags.PageReady = true;
}

}  // namespace quoralt
