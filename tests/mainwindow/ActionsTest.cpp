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
    form->saveAction_.SetHandler([&saves] { ++saves; });
    form->saveAction_.SetEnabled(false);
    EXPECT_FALSE(form->saveButton_.get_sensitive());
    EXPECT_FALSE(form->saveMenuItem_.get_sensitive());
    form->saveButton_.clicked();
    form->saveMenuItem_.activate();
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_FALSE(form->saveAction_.Execute());
    EXPECT_EQ(saves, 0);

    form->saveAction_.SetEnabled(true);
    EXPECT_TRUE(form->saveButton_.get_sensitive());
    form->saveButton_.clicked();
    form->saveMenuItem_.activate();
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_EQ(saves, 3);
}

TEST_F(Actions, ShortcutsRunTheirOwnAction) {
    std::vector<std::string> runs;
    form->newPdfAction_.SetHandler([&runs] { runs.push_back("new"); });
    form->grabFromListAction_.SetHandler([&runs] { runs.push_back("grab"); });
    form->closePdfAction_.SetHandler([&runs] { runs.push_back("close"); });
    PressKey(GDK_KEY_n, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_G, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_g, 0);  // no Ctrl: ordinary typing
    EXPECT_EQ(runs, (std::vector<std::string>{"new", "grab"}));
}

TEST_F(Actions, ButtonAndMenuItemFollowTheCaption) {
    form->grabFromListAction_.SetCaption("Stop!");
    EXPECT_EQ(form->grabFromListButton_.get_label(), "Stop!");
    EXPECT_EQ(form->grabFromListMenuItem_.get_label(), "Stop!");
    form->grabFromListAction_.SetCaption("Grab from list");
    EXPECT_EQ(form->grabFromListButton_.get_label(), "Grab from list");
    form->saveAction_.SetCaption("Save it");
    EXPECT_EQ(form->saveMenuItem_.get_label(), "Save current page");
}

TEST_F(Actions, AFailureInAClickedCommandIsShownAndCodeGetsItBack) {
    form->saveAction_.SetHandler(
        [] { throw Error("Cannot create file \"/x/y.jpg\". No such file or directory"); });
    form->saveButton_.clicked();
    EXPECT_EQ(prompts.Errors,
              (std::vector<std::string>{"Cannot create file \"/x/y.jpg\". No such file or directory."}));
    EXPECT_THROW(form->saveAction_.Execute(), Error);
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
    form->ShowSettings = [&settingsShown] { ++settingsShown; };
    form->ShowAbout = [&aboutVersion](const std::string& version) { aboutVersion = version; };
    form->settingsMenuItem_.activate();
    form->aboutQuoraltMenuItem_.activate();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(aboutVersion, " Version 1.21 (a)");
}

}  // namespace
}  // namespace quoralt
