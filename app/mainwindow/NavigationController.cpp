/*
 * Drives page navigation and shows its progress. Starting a transfer turns on the caption and the
 * progress timer, whose ticks move the bar; finishing one starts the time-out countdown while the
 * caption and bar stay on. They stay until ResetLoadingDisplay is called, and the countdown has
 * its own StopTimeout. Flags shared with the window's other handlers record a pending header and a
 * selected address.
 */
#include "app/mainwindow/NavigationController.h"

#include "base/Prompts.h"

namespace quoralt {

namespace {
constexpr int ProgressMax = 100;
constexpr int ProgressStep = 10;
}  // namespace

NavigationController::NavigationController(Parts parts) : parts_(parts) {}

void NavigationController::Go() {
    // Set before navigating, so it stays set when Navigate throws to the caller.
    parts_.Flags.HeaderPending = true;
    parts_.Browser.Navigate(parts_.Address.get_text());
}

void NavigationController::AddressClicked() {
    if (!parts_.Flags.AddressSelected) {
        // An end of -1 means the end of the text. Later clicks skip this, so the user can place
        // the cursor until the field is left.
        parts_.Address.select_region(0, -1);
        parts_.Flags.AddressSelected = true;
    }
}

void NavigationController::AddressLeft() { parts_.Flags.AddressSelected = false; }

void NavigationController::GoBack() {
    SilentCall([this] { parts_.Browser.GoBack(); }, "the tool bar shows no errors");
}

void NavigationController::GoForward() {
    SilentCall([this] { parts_.Browser.GoForward(); }, "the tool bar shows no errors");
}

void NavigationController::StopLoading() {
    SilentCall([this] { parts_.Browser.Stop(); }, "the tool bar shows no errors");
}

void NavigationController::Reload() {
    SilentCall([this] { parts_.Browser.Refresh(); }, "the tool bar shows no errors");
}

void NavigationController::GoHome() {
    SilentCall([this] { parts_.Browser.GoHome(); }, "the tool bar shows no errors");
}

// Leaves the time-out timer alone: a countdown begun by an earlier transfer runs on through this
// one.
void NavigationController::DownloadBegin() {
    parts_.Flags.HeaderPending = true;
    parts_.Commands.DownloadBegins();
    parts_.Caption.SetLook(StatusCaption::Look::Loading);
    parts_.Caption.show();
    parts_.ProgressTimer.SetEnabled(true);
}

void NavigationController::DownloadComplete() {
    parts_.Flags.HeaderPending = true;
    parts_.Caption.SetLook(StatusCaption::Look::MoreData);
    const int seconds = parts_.Settings.DownloadTimeout();
    // Zero or less means no time-out and also ends a countdown already running. Returning here
    // keeps a negative number out of the unsigned conversion below, where 30 seconds become 30000
    // ms.
    if (seconds <= 0) {
        parts_.TimeoutTimer.SetEnabled(false);
        return;
    }
    // Same interval and already on: the count goes on, so a stream of
    // transfers cannot put the capture off for ever.
    parts_.TimeoutTimer.SetInterval(static_cast<unsigned>(seconds) * 1000u);
    parts_.TimeoutTimer.SetEnabled(true);
}

void NavigationController::ProgressTick() {
    // From 90 the bar goes to 100, and the next step, 110, wraps to 10, so a running bar does not
    // show 0 again.
    int next = progress_ + ProgressStep;
    if (next > ProgressMax) {
        next -= ProgressMax;
    }
    SetProgress(next);
}

void NavigationController::StopTimeout() { parts_.TimeoutTimer.SetEnabled(false); }

void NavigationController::ResetLoadingDisplay() {
    parts_.Caption.hide();
    // Without this the next tick would move the emptied bar back to 10.
    parts_.ProgressTimer.SetEnabled(false);
    SetProgress(0);
}

void NavigationController::SetProgress(int position) {
    progress_ = position;
    // The cast matters: in whole numbers 30 / 100 would be 0, not 0.3.
    parts_.Progress.set_fraction(static_cast<double>(position) / ProgressMax);
}

}  // namespace quoralt
