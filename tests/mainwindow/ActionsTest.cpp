/*
 * Runs the main window's commands by button, menu item, key press and direct call, and checks that
 * these routes agree on whether a command is enabled, what it does and how its failure is
 * reported. Most tests swap in a handler that counts or records, then look at what arrived. The
 * copy test instead loads a picture into the preview and reads the system clipboard back pixel by
 * pixel. The window and the scripted prompts come from the shared fixture, and Probe opens the
 * window's inner parts to the tests.
 */
#include <gtkmm/clipboard.h>

#include "base/Version.h"
#include "tests/mainwindow/MainWindowFixture.h"

namespace quoralt {
namespace {

class Actions : public MainWindowFixture {
protected:
    // Builds a key event by hand and passes it to the window directly, with no display server in
    // between, so the command has already run or been turned down when this returns.
    void PressKey(guint keyval, guint state) {
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        // gdk_event_free drops a reference on the event's window, so the event needs one of its
        // own; without it the main window's GdkWindow would lose a reference with each key.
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
    // A direct call to a disabled action returns false and does not throw.
    EXPECT_FALSE(Probe(*mainWindow).SaveAction().Execute());
    EXPECT_EQ(saves, 0);

    Probe(*mainWindow).SaveAction().SetEnabled(true);
    EXPECT_TRUE(Probe(*mainWindow).SaveButton().get_sensitive());
    Probe(*mainWindow).SaveButton().clicked();
    Probe(*mainWindow).SaveMenuItem().activate();
    PressKey(GDK_KEY_s, GDK_CONTROL_MASK);
    // One each from the button, the menu item and Ctrl+S. A route wired up twice would make it
    // four.
    EXPECT_EQ(saves, 3);
}

// Whether the clipboard's picture is the image's rectangle from (left, top), pixel for pixel.
::testing::AssertionResult ClipboardHolds(const RasterImage& image, int left, int top, int width,
                                          int height) {
    // Runs the main loop until the clipboard's owner answers, and gives null when it offers no
    // picture.
    const auto pasted = Gtk::Clipboard::get(GDK_SELECTION_CLIPBOARD)->wait_for_image();
    if (!pasted) return ::testing::AssertionFailure() << "no image on the clipboard";
    if (pasted->get_width() != width || pasted->get_height() != height) {
        return ::testing::AssertionFailure() << pasted->get_width() << " x " << pasted->get_height();
    }
    const int channels = pasted->get_n_channels();
    for (int y = 0; y < height; ++y) {
        // Rows can be padded, so the step is the row stride and not width times channels. The cast
        // widens y before the multiplication.
        const guint8* row = pasted->get_pixels() + static_cast<std::ptrdiff_t>(y) * pasted->get_rowstride();
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* bgr = image.Pixel(left + x, top + y);
            const guint8* rgb = row + x * channels;
            // RasterImage keeps blue first and the pixbuf red first, so indexes 0 and 2 are
            // crossed. A fourth channel, if there is one, is stepped over and not compared.
            if (rgb[0] != bgr[2] || rgb[1] != bgr[1] || rgb[2] != bgr[0]) {
                return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Actions, CopyImagePutsTheSelectionOrTheWholeCaptureOnTheClipboard) {
    EXPECT_FALSE(Probe(*mainWindow).CopyImageAction().Enabled());  // nothing captured yet
    EXPECT_FALSE(Probe(*mainWindow).CopyImageMenuItem().get_sensitive());
    LoadPage();
    EXPECT_TRUE(Probe(*mainWindow).CopyImageAction().Enabled());
    // A picture in which swapped colours, a flip or a shifted crop all show.
    RasterImage page(160, 120);
    for (int y = 0; y < page.Height(); ++y) {
        for (int x = 0; x < page.Width(); ++x) {
            std::uint8_t* pixel = page.Pixel(x, y);
            // No channel wraps at this size: x ends at 159, y * 2 at 238, and 255 - x - y / 3
            // falls no lower than 255 - 159 - 39 = 57.
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(y * 2);
            pixel[2] = static_cast<std::uint8_t>(255 - x - y / 3);
        }
    }
    Probe(*mainWindow).Preview().SetImage(page);
    Probe(*mainWindow).Preview().Select(70, 50, 10, 20);  // corners in any order
    PressKey(GDK_KEY_C, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    // The corners (70, 50) and (10, 20) are put in order: left 10, top 20, width 70 - 10 = 60,
    // height 50 - 20 = 30.
    EXPECT_TRUE(ClipboardHolds(page, 10, 20, 60, 30));

    Probe(*mainWindow).Preview().RemoveSelection();
    Probe(*mainWindow).CopyImageMenuItem().activate();
    EXPECT_TRUE(ClipboardHolds(page, 0, 0, 160, 120));

    Probe(*mainWindow).Preview().Clear();
    EXPECT_FALSE(Probe(*mainWindow).CopyImageAction().Enabled());
    EXPECT_TRUE(prompts.Silent());
}

TEST_F(Actions, ShortcutsRunTheirOwnAction) {
    std::vector<std::string> runs;
    Probe(*mainWindow).NewPdfAction().SetHandler([&runs] { runs.push_back("new"); });
    Probe(*mainWindow).GrabFromListAction().SetHandler([&runs] { runs.push_back("grab"); });
    Probe(*mainWindow).ClosePdfAction().SetHandler([&runs] { runs.push_back("close"); });
    PressKey(GDK_KEY_n, GDK_CONTROL_MASK);
    // The upper-case key value with Ctrl alone must match as well as the lower-case one above.
    PressKey(GDK_KEY_G, GDK_CONTROL_MASK);
    PressKey(GDK_KEY_g, 0);  // no Ctrl: ordinary typing
    // The close handler is there to catch a key that reaches the wrong action; its word must not
    // turn up.
    EXPECT_EQ(runs, (std::vector<std::string>{"new", "grab"}));
}

TEST_F(Actions, ButtonAndMenuItemFollowTheCaption) {
    Probe(*mainWindow).GrabFromListAction().SetCaption("Stop!");
    EXPECT_EQ(Probe(*mainWindow).GrabFromListButton().get_label(), "Stop!");
    EXPECT_EQ(Probe(*mainWindow).GrabFromListMenuItem().get_label(), "Stop!");
    Probe(*mainWindow).GrabFromListAction().SetCaption("Grab from list");
    EXPECT_EQ(Probe(*mainWindow).GrabFromListButton().get_label(), "Grab from list");
    // The Save menu item has wording of its own, which a new caption leaves alone.
    Probe(*mainWindow).SaveAction().SetCaption("Save it");
    EXPECT_EQ(Probe(*mainWindow).SaveMenuItem().get_label(), "Save current page");
}

TEST_F(Actions, AFailureInAClickedCommandIsShownAndCodeGetsItBack) {
    Probe(*mainWindow).SaveAction().SetHandler([] {
        throw Error("Cannot create file \"/x/y.jpg\". No such file or directory");
    });
    Probe(*mainWindow).SaveButton().clicked();
    // The full stop at the end is added for display; the thrown text has none.
    EXPECT_EQ(prompts.Errors,
              (std::vector<std::string>{"Cannot create file \"/x/y.jpg\". No such file or directory."}));
    // Called from code, the action lets the exception through to its caller, whereas the click
    // above turned it into a prompt.
    EXPECT_THROW(Probe(*mainWindow).SaveAction().Execute(), Error);
}

TEST_F(Actions, LogPanelGetsOneLinePerOperation) {
    mainWindow->LogPanelAppend("PDF file /tmp/a.pdf has been created and is open");
    mainWindow->LogPanelAppend("PDF file has been saved");
    // The line break stands between entries, with none after the last.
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
    EXPECT_EQ(aboutVersion, VersionText);
}

}  // namespace
}  // namespace quoralt
