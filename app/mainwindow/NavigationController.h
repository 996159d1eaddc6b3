#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/progressbar.h>

#include <functional>

#include "app/mainwindow/CommandAvailability.h"
#include "app/mainwindow/MainWindowFlags.h"
#include "app/mainwindow/PageBrowser.h"
#include "app/mainwindow/StatusCaption.h"
#include "app/mainwindow/Timer.h"
#include "app/mainwindow/WindowSettings.h"

namespace quoralt {

// The address field, Go, the browser tool bar and the display of a page that
// is loading: status caption, progress bar, and the download time-out that
// captures a page whose loading does not finish.
class NavigationController {
public:
    struct Parts {
        PageBrowser& Browser;
        MainWindowFlags& Flags;
        CommandAvailability& Commands;
        const WindowSettings& Settings;
        Gtk::Entry& Address;
        StatusCaption& Caption;
        Gtk::ProgressBar& Progress;
        Timer& ProgressTimer;  // ticks every 100 ms while loading
        Timer& TimeoutTimer;   // the download time-out
    };

    explicit NavigationController(Parts parts);

    // Go: navigates to the address field's text exactly as it stands.
    // Failures go to the caller.
    void Go();
    // The first click after the field got the focus selects the whole text.
    void AddressClicked();
    void AddressLeft();

    // Tool bar; the browser's failures are dropped (no history, nothing to stop).
    void GoBack();
    void GoForward();
    void StopLoading();
    void Reload();
    void GoHome();

    void DownloadBegin();
    void DownloadComplete();
    // One step of the progress bar; past 100 it starts over.
    void ProgressTick();
    int ProgressPosition() const { return progress_; }

    // What a completed document undoes: the time-out, the progress display
    // and the caption.
    void StopTimeout();
    void ResetLoadingDisplay();

private:
    void SetProgress(int position);

    Parts parts_;
    int progress_ = 0;
};

}  // namespace quoralt
