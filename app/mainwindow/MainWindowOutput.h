#pragma once

#include <memory>

#include "app/commands/CaptureOutput.h"

namespace quoralt {

class MainWindow;
struct Settings;

// Connects Save, Create new PDF, Close PDF and Grab from list to the main window:
// the commands run the output's handlers on the application's capture session, the
// output reads the program's settings value, writes to the log panel and reaches the
// window as its OutputWindow, the window shows the session's state, and it tells the
// output when a capture ended without a page and when it closes.
class MainWindowOutput {
public:
    MainWindowOutput(CaptureSession& session, MainWindow& mainWindow, Settings& settings, Prompts& prompts,
                     const Clock& clock, ListCaptureLimits limits = {});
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
    std::unique_ptr<CaptureOutput> output_;
    CaptureSession& session_;
    int sessionObserver_ = 0;
};

}  // namespace quoralt
