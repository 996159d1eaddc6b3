#pragma once

#include <gtkmm/offscreenwindow.h>

#include "capture/WebBrowser.h"

namespace quoralt {

// One browser in a window that is never on screen. WebKit still lays out and paints
// the page, so snapshots work, at a client area of exactly the given size.
class HiddenBrowser {
public:
    // Throws Error when the view does not get its size.
    HiddenBrowser(int width, int height);
    ~HiddenBrowser();
    HiddenBrowser(const HiddenBrowser&) = delete;
    HiddenBrowser& operator=(const HiddenBrowser&) = delete;

    WebBrowser& Browser() { return browser_; }

private:
    WebBrowser browser_;
    Gtk::OffscreenWindow window_;
};

}  // namespace quoralt
