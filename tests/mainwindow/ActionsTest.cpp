#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

class Actions : public MainWindowFixture {
protected:
    void PressKey(guint keyval, guint state) {
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        event->key.window = GDK_WINDOW(g_object_ref(form->get_window()->gobj()));
        event->key.keyval = keyval;
        event->key.state = state;
        form->event(event);
        gdk_event_free(event);
    }
};

TEST_F(Actions, ADisabledActionDoesNothingHoweverItIsRun) {
    int saves = 0;
    Probe(*form).SaveAction().SetHandler([&saves] { ++saves; });
    Probe(*form).SaveAction().SetEnabled(false);
    EXPECT_FALSE(Probe(*form).SaveButton().get_sensitive());
    EXPECT_FALSE(Probe(*form).SaveMenuItem().get_sensitive());
    Probe(*form).SaveButton().clicked();
    Probe(*form).SaveMenuItem().activate();
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_FALSE(Probe(*form).SaveAction().Execute());
    EXPECT_EQ(saves, 0);

    Probe(*form).SaveAction().SetEnabled(true);
    EXPECT_TRUE(Probe(*form).SaveButton().get_sensitive());
    Probe(*form).SaveButton().clicked();
    Probe(*form).SaveMenuItem().activate();
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_EQ(saves, 3);
}

TEST_F(Actions, ShortcutsRunTheirOwnAction) {
    std::vector<std::string> runs;
    Probe(*form).NewPdfAction().SetHandler([&runs] { runs.push_back("new"); });
    Probe(*form).GrabFromListAction().SetHandler([&runs] { runs.push_back("grab"); });
    Probe(*form).ClosePdfAction().SetHandler([&runs] { runs.push_back("close"); });
    PressKey(GDK_KEY_n, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_G, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_g, 0);  // no Ctrl: ordinary typing
    EXPECT_EQ(runs, (std::vector<std::string>{"new", "grab"}));
}

TEST_F(Actions, ButtonAndMenuItemFollowTheCaption) {
    Probe(*form).GrabFromListAction().SetCaption("Stop!");
    EXPECT_EQ(Probe(*form).GrabFromListButton().get_label(), "Stop!");
    EXPECT_EQ(Probe(*form).GrabFromListMenuItem().get_label(), "Stop!");
    Probe(*form).GrabFromListAction().SetCaption("Grab from list");
    EXPECT_EQ(Probe(*form).GrabFromListButton().get_label(), "Grab from list");
    Probe(*form).SaveAction().SetCaption("Save it");
    EXPECT_EQ(Probe(*form).SaveMenuItem().get_label(), "Save current page");
}

TEST_F(Actions, AFailureInAClickedCommandIsShownAndCodeGetsItBack) {
    Probe(*form).SaveAction().SetHandler(
        [] { throw Error("Cannot create file \"/x/y.jpg\". No such file or directory"); });
    Probe(*form).SaveButton().clicked();
    EXPECT_EQ(prompts.Errors,
              (std::vector<std::string>{"Cannot create file \"/x/y.jpg\". No such file or directory."}));
    EXPECT_THROW(Probe(*form).SaveAction().Execute(), Error);
}

TEST_F(Actions, LogPanelGetsOneLinePerOperation) {
    form->LogPanelAppend("PDF file /tmp/a.pdf has been created and is open");
    form->LogPanelAppend("PDF file has been saved");
    EXPECT_EQ(form->LogPanelText(),
              "PDF file /tmp/a.pdf has been created and is open\nPDF file has been saved");
}

TEST_F(Actions, MenusReachTheirHooks) {
    int settingsShown = 0;
    std::string aboutVersion;
    MainWindow::ApplicationHooks hooks;
    hooks.ShowSettings = [&settingsShown] { ++settingsShown; };
    hooks.ShowAbout = [&aboutVersion](const std::string& version) { aboutVersion = version; };
    form->SetApplicationHooks(std::move(hooks));
    Probe(*form).SettingsMenuItem().activate();
    Probe(*form).AboutQuoraltMenuItem().activate();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(aboutVersion, " Version 1.21 (a)");
}

}  // namespace
}  // namespace quoralt
