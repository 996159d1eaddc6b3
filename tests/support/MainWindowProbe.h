/*
 * Gives tests direct access to the inner objects of a main window. A probe holds nothing but a
 * reference, and its accessors hand back the window's own objects, so whatever a test does through
 * them acts on the live window. Only the log text comes back as a copy. Having no state of its
 * own, a probe can be made afresh for each use.
 */
#pragma once

#include "app/mainwindow/MainWindow.h"

namespace quoralt::testing {

// What only a test looks at in the main window: its widgets, commands, timers and
// flags, by role. Program code reaches the window through its public operations.
class MainWindowProbe {
public:
    explicit MainWindowProbe(MainWindow& window) : window_(window) {}

    Gtk::MenuItem& AboutQuoraltMenuItem() { return window_.aboutQuoraltMenuItem_; }
    Gtk::Entry& AddressEntry() { return window_.addressEntry_; }
    Action& ClosePdfAction() { return window_.closePdfAction_; }
    Gtk::Button& ClosePdfButton() { return window_.closePdfButton_; }
    CommandAvailability& Commands() { return window_.commands_; }
    Action& CopyImageAction() { return window_.copyImageAction_; }
    Gtk::MenuItem& CopyImageMenuItem() { return window_.copyImageMenuItem_; }
    Timer& DownloadTimer() { return window_.downloadTimer_; }
    Gtk::MenuItem& ExitMenuItem() { return window_.exitMenuItem_; }
    // The reference is mutable: a test can change a flag directly, without passing through a
    // method of the window.
    MainWindowFlags& Flags() { return window_.flags_; }
    Gtk::ToolButton& GoBackButton() { return window_.goBackButton_; }
    Gtk::Button& GoButton() { return window_.goButton_; }
    Gtk::ToolButton& GoForwardButton() { return window_.goForwardButton_; }
    Gtk::ToolButton& GoHomeButton() { return window_.goHomeButton_; }
    Action& GrabFromListAction() { return window_.grabFromListAction_; }
    Gtk::Button& GrabFromListButton() { return window_.grabFromListButton_; }
    Gtk::MenuItem& GrabFromListMenuItem() { return window_.grabFromListMenuItem_; }
    Gtk::Button& GrabNowButton() { return window_.grabNowButton_; }
    Gtk::Label& ListWaitNotice() { return window_.listWaitNotice_; }
    NavigationController& Navigation() { return window_.navigation_; }
    Action& NewPdfAction() { return window_.newPdfAction_; }
    Gtk::Button& NewPdfButton() { return window_.newPdfButton_; }
    Gtk::MenuItem& NewPdfMenuItem() { return window_.newPdfMenuItem_; }
    PreviewView& Preview() { return window_.preview_; }
    Gtk::ProgressBar& ProgressBar() { return window_.progressBar_; }
    Timer& ProgressTimer() { return window_.progressTimer_; }
    Gtk::ToolButton& ReloadButton() { return window_.reloadButton_; }
    Gtk::Button& RemoveSelectionButton() { return window_.removeSelectionButton_; }
    Action& SaveAction() { return window_.saveAction_; }
    Gtk::Button& SaveButton() { return window_.saveButton_; }
    Gtk::MenuItem& SaveMenuItem() { return window_.saveMenuItem_; }
    Gtk::MenuItem& SettingsMenuItem() { return window_.settingsMenuItem_; }
    // The type needs its namespace here, because inside this class the plain name means this
    // method.
    quoralt::StatusCaption& StatusCaption() { return window_.statusCaption_; }
    // Returns a snapshot, so a test waiting for a log line must call this again on every check.
    std::string LogText() { return window_.logView_.get_buffer()->get_text(); }
    Gtk::ToolButton& StopButton() { return window_.stopButton_; }

private:
    // Not owned; the window must outlive the probe.
    MainWindow& window_;
};

// The temporary probe dies at the end of the statement, but a reference taken from it stays good
// for as long as the window lives.
inline MainWindowProbe Probe(MainWindow& window) { return MainWindowProbe(window); }

}  // namespace quoralt::testing
