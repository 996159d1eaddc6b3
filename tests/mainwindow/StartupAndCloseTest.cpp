#include <gtkmm/accellabel.h>

#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

using Startup = MainWindowFixture;

TEST_F(Startup, NavigatesOnceAndShowsTheWindowReadyForAnAddress) {
    EXPECT_EQ(browser.Navigations, (std::vector<std::string>{StartAddress}));
    EXPECT_TRUE(prompts.Silent());
    EXPECT_EQ(Commands(), (std::array<bool, 4>{true, true, true, true}));
    EXPECT_TRUE(Probe(*form).Flags().HeaderPending);  // set by Go
    EXPECT_FALSE(Probe(*form).Flags().PageReady);
    EXPECT_FALSE(Probe(*form).Flags().PdfOpen);
    EXPECT_FALSE(Probe(*form).Flags().StopRequested);
    EXPECT_FALSE(Probe(*form).Flags().AddressSelected);
    EXPECT_TRUE(Probe(*form).AddressEntry().is_focus());
    EXPECT_EQ(form->get_title(), "Quoralt");
    EXPECT_FALSE(Probe(*form).StatusCaption().get_visible());
    EXPECT_FALSE(Probe(*form).ListWaitNotice().get_visible());
    EXPECT_FALSE(Probe(*form).ProgressTimer().Enabled());
    EXPECT_FALSE(Probe(*form).DownloadTimer().Enabled());
    EXPECT_EQ(form->StatusBarText(), " Version 1.21 (a)");
    EXPECT_TRUE(browser.EventsConnected());
}

TEST_F(Startup, CommandsShowTheirCaptionsAndShortcuts) {
    EXPECT_EQ(Probe(*form).SaveButton().get_label(), "_Save");
    EXPECT_EQ(Probe(*form).NewPdfButton().get_label(), "Create _new PDF");
    EXPECT_EQ(Probe(*form).ClosePdfButton().get_label(), "_Close PDF");
    EXPECT_EQ(Probe(*form).GrabFromListButton().get_label(), "_Grab from list");
    EXPECT_EQ(Probe(*form).SaveMenuItem().get_label(), "Save current page");
    EXPECT_EQ(Probe(*form).NewPdfMenuItem().get_label(), "Create _new PDF");
    guint key = 0;
    Gdk::ModifierType modifiers{};
    dynamic_cast<Gtk::AccelLabel*>(Probe(*form).SaveMenuItem().get_child())->get_accel(key, modifiers);
    EXPECT_EQ(key, static_cast<guint>(GDK_KEY_s));
    EXPECT_EQ(modifiers, Gdk::CONTROL_MASK);
    // The widest of the four commands is Save.
    for (Gtk::Button* other :
         {&Probe(*form).GrabFromListButton(), &Probe(*form).NewPdfButton(), &Probe(*form).ClosePdfButton()}) {
        EXPECT_GT(Probe(*form).SaveButton().get_allocated_width(), other->get_allocated_width());
    }
}

TEST_F(Startup, WindowKeepsItsMinimumSize) {
    int width = 0;
    int height = 0;
    form->get_size_request(width, height);
    EXPECT_EQ(width, 650);
    EXPECT_EQ(height, 450);
    form->resize(100, 100);
    PumpEvents();
    EXPECT_GE(form->get_allocated_width(), 650);
    EXPECT_GE(form->get_allocated_height(), 450);
}

TEST(StartupFailure, AFirstAddressThatCannotBeLoadedStartsWithoutAMessage) {
    ScriptedPrompts prompts;
    ManualTimerClock clock;
    FakePageBrowser browser;
    FakeWindowSettings settings;
    browser.NavigateFailure = "Cannot load the address";
    MainWindow form({prompts, clock, browser, settings, "http://unreachable.invalid/"});
    form.show();
    PumpEvents();
    EXPECT_TRUE(prompts.Silent());
    EXPECT_TRUE(form.get_visible());
    EXPECT_TRUE(Probe(form).Flags().HeaderPending);
}

class Closing : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        MainWindow::ApplicationHooks hooks;
        hooks.SaveSettings = [this] {
            ++saves;
            if (saveFailure) {
                throw Error(*saveFailure);
            }
        };
        form->SetApplicationHooks(std::move(hooks));
    }
    void RequestClose() {
        form->close();
        PumpEvents();
    }
    int saves = 0;
    std::optional<std::string> saveFailure;
};

TEST_F(Closing, NoKeepsTheWindowAndWritesNothing) {
    prompts.YesNoAnswers = {false};
    RequestClose();
    EXPECT_EQ(prompts.Questions, (std::vector<std::string>{"Do you really want to exit ?"}));
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(form->get_visible());
}

TEST_F(Closing, YesWritesTheSettingsOnEveryConfirmedClose) {
    prompts.YesNoAnswers = {true};
    RequestClose();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(form->get_visible());

    form->show();
    prompts.YesNoAnswers = {true};
    Probe(*form).ExitMenuItem().activate();
    PumpEvents();
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(form->get_visible());
}

TEST_F(Closing, AFailedSettingsWriteIsShownAndKeepsTheWindowOpen) {
    saveFailure = "Cannot write the settings";
    prompts.YesNoAnswers = {true};
    RequestClose();
    EXPECT_EQ(prompts.Errors, (std::vector<std::string>{"Cannot write the settings."}));
    EXPECT_TRUE(form->get_visible());
}

TEST_F(Closing, DestroyingTheWindowFinishesTheOpenDocumentSilently) {
    int finishes = 0;
    MainWindow::OutputHooks hooks;
    hooks.FinishOpenPdf = [&finishes] {
        ++finishes;
        throw Error("disk full");
    };
    form->SetOutputHooks(std::move(hooks));
    form.reset();
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(prompts.Silent());
    EXPECT_FALSE(browser.EventsConnected());
}

}  // namespace
}  // namespace quoralt
