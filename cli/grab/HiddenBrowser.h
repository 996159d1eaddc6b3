#pragma once

#include <gtkmm/offscreenwindow.h>

#include "capture/WebBrowser.h"

namespace quoralt {

// One browser in a window that is never on screen. WebKit still lays out and paints
// the page, so snapshots work, at a client area of exactly the given size. Nobody is
// there to answer a page: its script dialogs are dismissed at once, password and
// permission requests refused, print and file dialogs never shown, so that no page
// can stall the run.
class HiddenBrowser {
public:
    // Throws Error when the view does not get its size.
    HiddenBrowser(int width, int height);
    ~HiddenBrowser();
    HiddenBrowser(const HiddenBrowser&) = delete;
    HiddenBrowser& operator=(const HiddenBrowser&) = delete;

    WebBrowser& Browser() { return browser_; }

private:
    struct Answers;

    // Private: nothing from earlier runs, nothing written for later ones.
    WebBrowser browser_{"about:blank", SiteDataStore{SiteDataStore::Kind::Private, {}}};
    Gtk::OffscreenWindow window_;
};

}  // namespace quoralt
