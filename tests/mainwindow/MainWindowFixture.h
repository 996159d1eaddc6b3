#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "app/mainwindow/MainWindow.h"
#include "app/mainwindow/ManualTimerClock.h"
#include "tests/mainwindow/FakePageBrowser.h"
#include "tests/support/GuiPump.h"
#include "tests/support/MainWindowProbe.h"
#include "tests/support/ScriptedPrompts.h"

namespace quoralt {

using testing::Probe;
using testing::PumpEvents;
using testing::PumpUntil;
using testing::ScriptedPrompts;

// The main window on a scripted browser, scripted boxes and a clock the test moves.
class MainWindowFixture : public ::testing::Test {
protected:
    static constexpr const char* StartAddress = "http://127.0.0.1:9/start";

    void SetUp() override { Open(); }
    void TearDown() override {
        mainWindow.reset();
        PumpEvents();
    }

    void Open() {
        mainWindow = std::make_unique<MainWindow>(
            MainWindow::Services{prompts, clock, browser, settings, StartAddress});
        mainWindow->show();
        PumpEvents();
    }

    // One transfer and the completion of the page, as the browser reports them.
    void LoadPage(const std::string& url) {
        browser.FireDownloadBegin();
        browser.FireDownloadComplete();
        browser.FireDocumentComplete(url);
    }
    void LoadPage() { LoadPage(browser.Location); }

    // Save, Create new PDF, Close PDF, Grab from list.
    std::array<bool, 4> Commands() const {
        return {Probe(*mainWindow).SaveAction().Enabled(), Probe(*mainWindow).NewPdfAction().Enabled(),
                Probe(*mainWindow).ClosePdfAction().Enabled(),
                Probe(*mainWindow).GrabFromListAction().Enabled()};
    }

    ScriptedPrompts prompts;
    ManualTimerClock clock;
    FakePageBrowser browser;
    FakeWindowSettings settings;
    std::unique_ptr<MainWindow> mainWindow;
};

}  // namespace quoralt
