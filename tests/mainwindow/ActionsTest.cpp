#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

class Actions : public MainWindowFixture {
protected:
    void PressKey(guint keyval, guint state) {
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        event->key.window = GDK_WINDOW(g_object_ref(mainWindow->get_window()->gobj()));
        event->key.keyval = keyval;
        event->key.state = state;
        mainWindow->event(event);
        gdk_event_free(event);
    }
};

TEST_F(Actions, ADisabledActionDoesNothingHoweverItIsRun) {
    int saves = 0;
    Probe(*mainWindow).SaveAction().SetHandler([&saves] { ++saves; });
    Probe(*mainWindow).SaveAction().SetEnabled(false);
    EXPECT_FALSE(Probe(*mainWindow).SaveButton().get_sensitive());
    EXPECT_FALSE(Probe(*mainWindow).SaveMenuItem().get_sensitive());
    Probe(*mainWindow).SaveButton().clicked();
    Probe(*mainWindow).SaveMenuItem().activate();
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_FALSE(Probe(*mainWindow).SaveAction().Execute());
    EXPECT_EQ(saves, 0);

    Probe(*mainWindow).SaveAction().SetEnabled(true);
    EXPECT_TRUE(Probe(*mainWindow).SaveButton().get_sensitive());
    Probe(*mainWindow).SaveButton().clicked();
    Probe(*mainWindow).SaveMenuItem().activate();
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_EQ(saves, 3);
}

TEST_F(Actions, ShortcutsRunTheirOwnAction) {
    std::vector<std::string> runs;
    Probe(*mainWindow).NewPdfAction().SetHandler([&runs] { runs.push_back("new"); });
    Probe(*mainWindow).GrabFromListAction().SetHandler([&runs] { runs.push_back("grab"); });
    Probe(*mainWindow).ClosePdfAction().SetHandler([&runs] { runs.push_back("close"); });
    PressKey(GDK_KEY_n, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_G, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_g, 0);  // no Ctrl: ordinary typing
    EXPECT_EQ(runs, (std::vector<std::string>{"new", "grab"}));
}

TEST_F(Actions, ButtonAndMenuItemFollowTheCaption) {
    Probe(*mainWindow).GrabFromListAction().SetCaption("Stop!");
    EXPECT_EQ(Probe(*mainWindow).GrabFromListButton().get_label(), "Stop!");
    EXPECT_EQ(Probe(*mainWindow).GrabFromListMenuItem().get_label(), "Stop!");
    Probe(*mainWindow).GrabFromListAction().SetCaption("Grab from list");
    EXPECT_EQ(Probe(*mainWindow).GrabFromListButton().get_label(), "Grab from list");
    Probe(*mainWindow).SaveAction().SetCaption("Save it");
    EXPECT_EQ(Probe(*mainWindow).SaveMenuItem().get_label(), "Save current page");
}

TEST_F(Actions, AFailureInAClickedCommandIsShownAndCodeGetsItBack) {
    Probe(*mainWindow).SaveAction().SetHandler([] {
        throw Error("Cannot create file \"/x/y.jpg\". No such file or directory");
    });
    Probe(*mainWindow).SaveButton().clicked();
    EXPECT_EQ(prompts.Errors,
              (std::vector<std::string>{"Cannot create file \"/x/y.jpg\". No such file or directory."}));
    EXPECT_THROW(Probe(*mainWindow).SaveAction().Execute(), Error);
}

TEST_F(Actions, LogPanelGetsOneLinePerOperation) {
    mainWindow->LogPanelAppend("PDF file /tmp/a.pdf has been created and is open");
    mainWindow->LogPanelAppend("PDF file has been saved");
    EXPECT_EQ(mainWindow->LogPanelText(),
              "PDF file /tmp/a.pdf has been created and is open\nPDF file has been saved");
}

TEST_F(Actions, MenusReachTheirHooks) {
    int settingsShown = 0;
    std::string aboutVersion;
    MainWindow::ApplicationHooks hooks;
    hooks.ShowSettings = [&settingsShown] { ++settingsShown; };
    hooks.ShowAbout = [&aboutVersion](const std::string& version) { aboutVersion = version; };
    mainWindow->SetApplicationHooks(std::move(hooks));
    Probe(*mainWindow).SettingsMenuItem().activate();
    Probe(*mainWindow).AboutQuoraltMenuItem().activate();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(aboutVersion, " Version 1.21 (a)");
}

}  // namespace
}  // namespace quoralt
