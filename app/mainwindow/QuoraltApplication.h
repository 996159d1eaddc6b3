#pragma once

#include <memory>
#include <string>

#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/SettingsDialog.h"
#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/MainWindowOutput.h"
#include "app/mainwindow/SettingsForWindow.h"

namespace quoralt {

struct StartupOptions {
    // The address field's first text, also the Home page: the welcome page.
    std::string InitialAddress = MakerWebSite();
    // The settings store; empty means the user's own (Orvessa/Quoralt.reg).
    std::string StoreFile;
    // A line for the log once the window is there (the sandbox could not run).
    std::string SandboxNotice;
};

// The program's three windows, created in order and living until it ends:
// the main window (which starts navigating), the About box, the settings
// dialog; then the settings are loaded into the dialog's controls.
class QuoraltApplication {
public:
    QuoraltApplication(Prompts& prompts, TimerClock& clock, PageBrowser& browser,
                       StartupOptions options = {});
    // The main window goes first, while the dialogs it may still read exist.
    ~QuoraltApplication();
    QuoraltApplication(const QuoraltApplication&) = delete;
    QuoraltApplication& operator=(const QuoraltApplication&) = delete;

    MainWindow& Window() { return *mainWindow_; }
    AboutDialog& About() { return *aboutDialog_; }
    SettingsDialog& SettingsWindow() { return *settingsDialog_; }
    CaptureOutput& Output() { return output_->Output(); }
    CaptureSession& Session() { return session_; }
    // The program's settings value, which the dialog edits a copy of.
    Settings& CurrentSettings() { return userSettings_; }
    // Destroys the main window now (as the end of the program does).
    void DestroyMainWindow() {
        output_.reset();
        mainWindow_.reset();
    }

private:
    class SettingsHost;

    // The browser prepares pages as the settings say (cookie pop-ups, ads).
    void ApplyPagePreparation();

    PageBrowser& browser_;
    std::string storeFile_;
    SystemClock outputClock_;
    // The open PDF document and the list run; the main window shows its state.
    CaptureSession session_;
    // The program's settings: read by the window and the output, edited in the dialog.
    Settings userSettings_;
    SettingsForWindow settings_{userSettings_};
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<SettingsHost> host_;
    std::unique_ptr<AboutDialog> aboutDialog_;
    std::unique_ptr<SettingsDialog> settingsDialog_;
    // Save, the PDF commands and Grab from list; outlives nothing it points to,
    // because the main window goes first in the destructor.
    std::unique_ptr<MainWindowOutput> output_;
};

// The program: the toolkit, the real browser and boxes, the windows, the main loop.
int RunQuoralt();

}  // namespace quoralt
