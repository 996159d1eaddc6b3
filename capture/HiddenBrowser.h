#pragma once

#include <gtkmm/offscreenwindow.h>

#include <chrono>
#include <vector>

#include "capture/SiteAccess.h"
#include "capture/WebBrowser.h"

namespace quoralt {

// How the browser talks to every server of the run.
struct ServerContact {
    // Sent with every request of every page.
    std::vector<HttpHeader> Headers;
    // TLS certificates that fail the check are taken all the same.
    bool AcceptAnyCertificate = false;
};

// One browser in a window that is never on screen. WebKit still lays out and paints
// the page, so snapshots work, at a client area of exactly the given size. Nobody is
// there to answer a page: its script dialogs are dismissed at once, permission
// requests refused (sign-ins are AddressLoader's), print and file dialogs never shown, so that no page
// can stall the run.
class HiddenBrowser {
public:
    // Throws Error when the view does not get its size.
    // confined: the page processes run in the engine's sandbox (DecideSandbox).
    HiddenBrowser(int width, int height, const ServerContact& contact = {}, bool confined = false);
    ~HiddenBrowser();
    HiddenBrowser(const HiddenBrowser&) = delete;
    HiddenBrowser& operator=(const HiddenBrowser&) = delete;

    WebBrowser& Browser() { return browser_; }
    // Gives the view another client size; the page shown lays itself out anew. Throws
    // Error when the view does not get it.
    void Resize(int width, int height);

    // The page process starts with the first load. StartPageProcess loads an empty page
    // so that the process comes up while the caller sets up the rest; AwaitFirstPage
    // waits, up to limit, until that page is there, so that its load cannot mix with the
    // caller's first one (false when it did not come).
    void StartPageProcess();
    bool AwaitFirstPage(std::chrono::milliseconds limit);

private:
    struct Answers;

    // Private: nothing from earlier runs, nothing written for later ones.
    WebBrowser browser_;
    Gtk::OffscreenWindow window_;
    bool firstPageArrived_ = false;
    sigc::connection firstPage_;
};

}  // namespace quoralt
