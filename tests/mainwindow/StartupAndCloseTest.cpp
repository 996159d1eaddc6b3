/*
 * Drives a main window on top of a fake browser, fake settings and scripted prompts, checking its
 * state right after the start and its behaviour on closing. The closing tests install hooks that
 * count settings writes and stand in for closing the PDF, script the answer to the exit question,
 * request the close, and then compare visibility, error texts and counts. Hooks belong to one
 * window, so a test that opens another has to install them again.
 */
#include <gtkmm/accellabel.h>

#include <functional>

#include "base/Version.h"
#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

using Startup = MainWindowFixture;

TEST_F(Startup, NavigatesOnceAndShowsTheWindowReadyForAnAddress) {
    EXPECT_EQ(browser.Navigations, (std::vector<std::string>{StartAddress}));
    EXPECT_TRUE(prompts.Silent());
    EXPECT_EQ(Commands(), (std::array<bool, 4>{true, true, true, true}));
    EXPECT_TRUE(Probe(*mainWindow).Flags().HeaderPending);  // set by Go
    EXPECT_FALSE(Probe(*mainWindow).Flags().PageReady);
    EXPECT_EQ(mainWindow->ShownSessionState(), SessionState{});
    EXPECT_FALSE(Probe(*mainWindow).Flags().AddressSelected);
    EXPECT_TRUE(Probe(*mainWindow).AddressEntry().is_focus());
    EXPECT_EQ(mainWindow->get_title(), "Quoralt");
    EXPECT_FALSE(Probe(*mainWindow).StatusCaption().get_visible());
    EXPECT_FALSE(Probe(*mainWindow).ListWaitNotice().get_visible());
    EXPECT_FALSE(Probe(*mainWindow).ProgressTimer().Enabled());
    EXPECT_FALSE(Probe(*mainWindow).DownloadTimer().Enabled());
    EXPECT_EQ(mainWindow->StatusBarText(), VersionText);
    EXPECT_TRUE(browser.EventsConnected());
}

TEST_F(Startup, CommandsShowTheirCaptionsAndShortcuts) {
    EXPECT_EQ(Probe(*mainWindow).SaveButton().get_label(), "_Save");
    EXPECT_EQ(Probe(*mainWindow).NewPdfButton().get_label(), "Create _new PDF");
    EXPECT_EQ(Probe(*mainWindow).ClosePdfButton().get_label(), "_Close PDF");
    EXPECT_EQ(Probe(*mainWindow).GrabFromListButton().get_label(), "_Grab from list");
    EXPECT_EQ(Probe(*mainWindow).SaveMenuItem().get_label(), "Save current page");
    EXPECT_EQ(Probe(*mainWindow).NewPdfMenuItem().get_label(), "Create _new PDF");
    // A GTK menu item made with a label holds it in an AccelLabel child, and the key and modifiers
    // are read back from there.
    guint key = 0;
    Gdk::ModifierType modifiers{};
    dynamic_cast<Gtk::AccelLabel*>(Probe(*mainWindow).SaveMenuItem().get_child())->get_accel(key, modifiers);
    EXPECT_EQ(key, static_cast<guint>(GDK_KEY_s));
    EXPECT_EQ(modifiers, Gdk::CONTROL_MASK);
    // The widest of the four commands is Save.
    for (Gtk::Button* other : {&Probe(*mainWindow).GrabFromListButton(), &Probe(*mainWindow).NewPdfButton(),
                               &Probe(*mainWindow).ClosePdfButton()}) {
        EXPECT_GT(Probe(*mainWindow).SaveButton().get_allocated_width(), other->get_allocated_width());
    }
}

TEST_F(Startup, WindowKeepsItsMinimumSize) {
    int width = 0;
    int height = 0;
    mainWindow->get_size_request(width, height);
    EXPECT_EQ(width, 650);
    EXPECT_EQ(height, 450);
    // Asks for less than the 650 by 450 size request. The new size is applied while events run, so
    // the allocation is read after PumpEvents.
    mainWindow->resize(100, 100);
    PumpEvents();
    EXPECT_GE(mainWindow->get_allocated_width(), 650);
    EXPECT_GE(mainWindow->get_allocated_height(), 450);
}

TEST(StartupFailure, AFirstAddressThatCannotBeLoadedStartsWithoutAMessage) {
    ScriptedPrompts prompts;
    ManualTimerClock clock;
    FakePageBrowser browser;
    FakeWindowSettings settings;
    // Scripted before the window exists, so that the first navigation already fails, at whatever
    // point of the start it happens. The window is declared after the fakes and is therefore
    // destroyed before them.
    browser.NavigateFailure = "Cannot load the address";
    MainWindow mainWindow({prompts, clock, browser, settings, "http://unreachable.invalid/"});
    mainWindow.show();
    PumpEvents();
    EXPECT_TRUE(prompts.Silent());
    EXPECT_TRUE(mainWindow.get_visible());
    // The flag stays set although the navigation failed.
    EXPECT_TRUE(Probe(mainWindow).Flags().HeaderPending);
}

class Closing : public MainWindowFixture {
protected:
    void SetUp() override {
        // The base creates the window; without it there is nothing to hang the hooks on.
        MainWindowFixture::SetUp();
        WatchSettingsSaves();
    }
    void WatchSettingsSaves() {
        MainWindow::ApplicationHooks hooks;
        hooks.SaveSettings = [this] {
            // Counted before the throw, so saves is the number of attempts, failed ones included.
            // The hook reads saveFailure when it runs, which lets a test set the failure after
            // SetUp.
            ++saves;
            if (saveFailure) {
                throw Error(*saveFailure);
            }
        };
        mainWindow->SetApplicationHooks(std::move(hooks));
    }
    void RequestClose() {
        // GTK queues the delete event instead of handling it inside close, so the question, the
        // hooks and the hiding happen while PumpEvents runs.
        mainWindow->close();
        PumpEvents();
    }
    int saves = 0;
    std::optional<std::string> saveFailure;
};

TEST_F(Closing, NoKeepsTheWindowAndWritesNothing) {
    prompts.YesNoAnswers = {false};
    RequestClose();
    EXPECT_EQ(prompts.Questions, (std::vector<std::string>{"Do you really want to exit ?"}));
    // The question comes before the write, so a No leaves the settings alone.
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(mainWindow->get_visible());
}

TEST_F(Closing, YesWritesTheSettingsOnEveryConfirmedClose) {
    prompts.YesNoAnswers = {true};
    RequestClose();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(mainWindow->get_visible());

    mainWindow->show();
    // The first answer was used up, so the second close needs its own. It goes through the Exit
    // menu item and must add one more write, from 1 to 2.
    prompts.YesNoAnswers = {true};
    Probe(*mainWindow).ExitMenuItem().activate();
    PumpEvents();
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(mainWindow->get_visible());
}

TEST_F(Closing, AFailedSettingsWriteIsShownAndKeepsTheWindowOpen) {
    saveFailure = "Cannot write the settings";
    prompts.YesNoAnswers = {true};
    RequestClose();
    // The box shows the thrown text with a full stop added.
    EXPECT_EQ(prompts.Errors, (std::vector<std::string>{"Cannot write the settings."}));
    EXPECT_TRUE(mainWindow->get_visible());
}

TEST_F(Closing, TheOpenDocumentIsWrittenAfterTheSettingsUnderTheSameGuard) {
    struct Case {
        const char* Name;
        std::function<bool()> ClosePdf;
        bool WindowStays;
        std::vector<std::string> Errors;
    };
    // The hook's outcome decides the close: true lets the window go, false keeps it without a
    // message, and a thrown Error keeps it and shows the text, here "disk full" as "disk full.".
    for (const Case& c : {Case{"written", [] { return true; }, false, {}},
                          Case{"kept by the user", [] { return false; }, true, {}},
                          Case{"failed", []() -> bool { throw Error("disk full"); }, true, {"disk full."}}}) {
        // A fresh window for each case: a closed one stays closed.
        Open();
        WatchSettingsSaves();
        // Stays -1 if the PDF hook is not called. The hook stores the write count it finds, so 1
        // proves that it ran and that the settings had been written by then.
        int settingsSavesBefore = -1;
        MainWindow::OutputHooks hooks;
        hooks.ClosePdfAtExit = [&] {
            settingsSavesBefore = saves;
            return c.ClosePdf();
        };
        mainWindow->SetOutputHooks(std::move(hooks));
        // The counter and the recorded errors outlive the window, so they are cleared for each
        // case.
        saves = 0;
        prompts.Errors.clear();
        prompts.YesNoAnswers = {true};
        RequestClose();
        EXPECT_EQ(settingsSavesBefore, 1) << c.Name;
        EXPECT_EQ(mainWindow->get_visible(), c.WindowStays) << c.Name;
        EXPECT_EQ(prompts.Errors, c.Errors) << c.Name;
    }
}

TEST_F(Closing, DestroyingTheWindowWritesNothingItself) {
    int closes = 0;
    MainWindow::OutputHooks hooks;
    hooks.ClosePdfAtExit = [&closes] {
        ++closes;
        return true;
    };
    mainWindow->SetOutputHooks(std::move(hooks));
    // Destroys the window without a close request: no question is asked and the PDF hook does not
    // run, but the browser's events must be disconnected so that none can reach a window that is
    // gone.
    mainWindow.reset();
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(prompts.Silent());
    EXPECT_FALSE(browser.EventsConnected());
}

}  // namespace
}  // namespace quoralt
