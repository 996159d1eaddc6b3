#pragma once

#include <gtkmm/entry.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/mainwindow/CommandAvailability.h"
#include "app/mainwindow/MainWindowFlags.h"
#include "app/mainwindow/NavigationController.h"
#include "app/mainwindow/PageBrowser.h"
#include "app/mainwindow/StatusCaption.h"
#include "app/mainwindow/WindowSettings.h"
#include "base/WaitBound.h"
#include "controls/preview/PreviewView.h"
#include "output/SessionState.h"

namespace quoralt {

// The capture that runs whenever a document completes (and on "Grab now!"
// and the time-out): the whole page into the preview, the stored selection,
// the commands set by the rule, and PageReady.
class CaptureController {
public:
    struct Parts {
        PageBrowser& Browser;
        MainWindowFlags& Flags;
        const SessionState& Session;
        // A list address's preload must end by this; unbounded otherwise.
        const WaitBound& PreloadBound;
        CommandAvailability& Commands;
        const WindowSettings& Settings;
        NavigationController& Loading;
        PreviewView& Preview;
        // The preview's page text, taken with its picture when the settings want it.
        std::optional<PageText>& PreviewText;
        Gtk::Entry& Address;
        // Where a page cut at the ceiling is told.
        StatusCaption& Caption;
        std::function<void(const std::string&)> Log;
    };

    explicit CaptureController(Parts parts);

    // Runs the capture for a completed document with this address. A failure
    // stops it where it happened and goes to the caller; PageReady then stays
    // false. "about:blank" captures nothing.
    void DocumentComplete(const std::string& url);

    // How long the page may take to load what it holds back before the capture.
    static constexpr std::chrono::milliseconds PreloadBound{10000};
    // How long the page's preparation may wait (for its cookie pop-up, say).
    static constexpr std::chrono::milliseconds PrepareBound{10000};

private:
    void CaptureWholePage();

    Parts parts_;
    bool capturing_ = false;
};

}  // namespace quoralt
