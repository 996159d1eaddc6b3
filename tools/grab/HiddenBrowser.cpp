#include "tools/grab/HiddenBrowser.h"

#include "capture/MainLoopWait.h"
#include "image/Error.h"

namespace quoralt {

HiddenBrowser::HiddenBrowser(int width, int height) {
    Gtk::Widget& view = browser_.Widget();
    view.set_size_request(width, height);
    window_.add(view);
    // A view that was never shown has no viewport and cannot be captured.
    window_.show_all();
    const bool sized = RunMainLoopUntil(
        [&] { return view.get_allocated_width() == width && view.get_allocated_height() == height; },
        std::chrono::seconds(10));
    if (!sized) {
        throw Error("The browser view did not get its size of " + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels");
    }
}

HiddenBrowser::~HiddenBrowser() { window_.remove(); }

}  // namespace quoralt
