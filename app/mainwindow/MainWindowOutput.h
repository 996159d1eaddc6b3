#pragma once

#include <memory>

#include "output/CaptureOutput.h"

namespace quoralt {

class MainWindow;
class SettingsDialog;

// Connects Save, Create new PDF, Close PDF and Grab from list to the main window:
// the commands run the output's handlers, the output reads the settings dialog's
// values, writes to the log panel and reaches the window as its OutputWindow, and
// the window tells it when a capture ended without a page and when the program ends.
class MainWindowOutput {
public:
    MainWindowOutput(MainWindow& mainWindow, SettingsDialog& settingsDialog, Prompts& prompts,
                     ListCaptureLimits limits = {});
    ~MainWindowOutput();
    MainWindowOutput(const MainWindowOutput&) = delete;
    MainWindowOutput& operator=(const MainWindowOutput&) = delete;

    CaptureOutput& Output() { return *output_; }

private:
    class SettingsPart;
    class LogPart;

    std::unique_ptr<SettingsPart> settings_;
    std::unique_ptr<LogPart> log_;
    GlibMessagePump pump_;
    SystemClock clock_;
    std::unique_ptr<CaptureOutput> output_;
};

}  // namespace quoralt
