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
    form->ActionSave.SetHandler([&saves] { ++saves; });
    form->ActionSave.SetEnabled(false);
    EXPECT_FALSE(form->XPBitBtnSave.get_sensitive());
    EXPECT_FALSE(form->Savepage1.get_sensitive());
    form->XPBitBtnSave.clicked();
    form->Savepage1.activate();
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_FALSE(form->ActionSave.Execute());
    EXPECT_EQ(saves, 0);

    form->ActionSave.SetEnabled(true);
    EXPECT_TRUE(form->XPBitBtnSave.get_sensitive());
    form->XPBitBtnSave.clicked();
    form->Savepage1.activate();
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    EXPECT_EQ(saves, 3);
}

TEST_F(Actions, ShortcutsRunTheirOwnAction) {
    std::vector<std::string> runs;
    form->ActionNewPDF.SetHandler([&runs] { runs.push_back("new"); });
    form->ActionGrabFromList.SetHandler([&runs] { runs.push_back("grab"); });
    form->ActionClosePDF.SetHandler([&runs] { runs.push_back("close"); });
    PressKey(GDK_KEY_n, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_G, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_g, 0);  // no Ctrl: ordinary typing
    EXPECT_EQ(runs, (std::vector<std::string>{"new", "grab"}));
}

TEST_F(Actions, ButtonAndMenuItemFollowTheCaption) {
    form->ActionGrabFromList.SetCaption("Stop!");
    EXPECT_EQ(form->XPBitBtnGrabFromList.get_label(), "Stop!");
    EXPECT_EQ(form->Grabfromlist1.get_label(), "Stop!");
    form->ActionGrabFromList.SetCaption("Grab from list");
    EXPECT_EQ(form->XPBitBtnGrabFromList.get_label(), "Grab from list");
    form->ActionSave.SetCaption("Save it");
    EXPECT_EQ(form->Savepage1.get_label(), "Save current page");
}

TEST_F(Actions, AFailureInAClickedCommandIsShownAndCodeGetsItBack) {
    form->ActionSave.SetHandler([] { throw Error("Cannot create file \"/x/y.jpg\". No such file or directory"); });
    form->XPBitBtnSave.clicked();
    EXPECT_EQ(prompts.Errors,
              (std::vector<std::string>{"Cannot create file \"/x/y.jpg\". No such file or directory."}));
    EXPECT_THROW(form->ActionSave.Execute(), Error);
}

TEST_F(Actions, LogPanelGetsOneLinePerOperation) {
    form->LogPanelAppend("PDF file /tmp/a.pdf has been created and is open");
    form->LogPanelAppend("PDF file has been saved");
    EXPECT_EQ(form->LogPanelText(), "PDF file /tmp/a.pdf has been created and is open\nPDF file has been saved");
}

TEST_F(Actions, MenusReachTheirHooks) {
    int settingsShown = 0;
    std::string aboutVersion;
    form->ShowSettings = [&settingsShown] { ++settingsShown; };
    form->ShowAbout = [&aboutVersion](const std::string& version) { aboutVersion = version; };
    form->N4.activate();
    form->AboutQuoralt1.activate();
    EXPECT_EQ(settingsShown, 1);
    EXPECT_EQ(aboutVersion, " Version 1.21 (a)");
}

}  // namespace
}  // namespace quoralt
