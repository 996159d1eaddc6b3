/*
 * Drives the real preview widget in a GTK window and reads back zoom, selection and scroll bar
 * state. The fixture shows the window, lets GTK lay it out, then loads a page and fits it; the
 * tests send mouse events directly to the inner widget. A display is needed to run them.
 */
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "controls/preview/PreviewView.h"
#include "tests/support/GuiPump.h"

namespace quoralt {
namespace {

using testing::PumpEvents;

// The preview in a window of its own, driven by synthesized mouse events.
class PreviewWidget : public ::testing::Test {
protected:
    void SetUp() override {
        window.set_default_size(250, 270);
        window.add(preview);
        window.show_all();
        // Layout happens in the event loop, so the view has its final size only after this call.
        PumpEvents();
        area = gtk_bin_get_child(GTK_BIN(preview.gobj()));
        ASSERT_NE(area, nullptr);
        RasterImage page(1000, 4000);
        page.Fill(255, 255, 255);
        preview.TakeBitmap(page);
        preview.Fit();
        PumpEvents();
    }

    void Send(GdkEventType type, double x, double y, guint button = 1) {
        GdkEvent* event = gdk_event_new(type);
        // gdk_event_free releases the event's window, so the event needs a reference of its own.
        event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
        if (type == GDK_MOTION_NOTIFY) {
            event->motion.x = x;
            event->motion.y = y;
            event->motion.state = GDK_BUTTON1_MASK;
        } else {
            event->button.x = x;
            event->button.y = y;
            event->button.button = button;
        }
        gtk_widget_event(area, event);
        gdk_event_free(event);
    }

    void Wheel(GdkScrollDirection direction, double x, double y) {
        GdkEvent* event = gdk_event_new(GDK_SCROLL);
        event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area)));
        event->scroll.direction = direction;
        event->scroll.x = x;
        event->scroll.y = y;
        gtk_widget_event(area, event);
        gdk_event_free(event);
    }

    Gtk::Window window;
    PreviewView preview;
    // Borrowed from the preview, which owns it; valid only while the preview lives.
    GtkWidget* area = nullptr;
};

TEST_F(PreviewWidget, FitShowsTheWholePageWithoutScrollBars) {
    EXPECT_EQ(preview.Model().ViewWidth(), 250);
    EXPECT_EQ(preview.Model().ViewHeight(), 270);
    EXPECT_DOUBLE_EQ(preview.Zoom(), 100.0 * 270 / 4000);
    EXPECT_FALSE(preview.ScrollBarsShown());
}

TEST_F(PreviewWidget, WheelZoomsAndBringsTheScrollBarsBack) {
    for (int notch = 0; notch < 20; ++notch) {
        Wheel(GDK_SCROLL_UP, 125, 135);
    }
    EXPECT_GT(preview.Zoom(), 100.0);
    EXPECT_TRUE(preview.ScrollBarsShown());
    // Twice as many notches down as up, so the lower limit decides where the zoom ends, not the
    // count.
    for (int notch = 0; notch < 40; ++notch) {
        Wheel(GDK_SCROLL_DOWN, 125, 135);
    }
    EXPECT_DOUBLE_EQ(preview.Zoom(), 100.0 * 270 / 4000);
    preview.Fit();
    EXPECT_FALSE(preview.ScrollBarsShown());
}

TEST_F(PreviewWidget, DraggingSelectsARectangleInImagePixels) {
    const PointD origin = preview.Model().ImageOrigin();
    // At 6.75 % and with the page starting at x 91.25, image point (100, 400) is at (98, 27) in
    // the view and (500, 2000) at (125, 135).
    const double scale = preview.Zoom() / 100.0;
    // From image point (100, 400) to (500, 2000).
    Send(GDK_BUTTON_PRESS, origin.X + 100 * scale, origin.Y + 400 * scale);
    Send(GDK_MOTION_NOTIFY, origin.X + 300 * scale, origin.Y + 1000 * scale);
    EXPECT_FALSE(preview.HasSelection());
    Send(GDK_BUTTON_RELEASE, origin.X + 500 * scale, origin.Y + 2000 * scale);
    ASSERT_TRUE(preview.HasSelection());
    EXPECT_EQ(preview.Selection(), (PixelRect{100, 400, 500, 2000}));
    PumpEvents();  // draws the selection without complaint

    preview.RemoveSelection();
    EXPECT_FALSE(preview.HasSelection());
}

TEST_F(PreviewWidget, OtherButtonsDoNotSelect) {
    // The same drag with button 1 would select: it ends on the page, and its start would be
    // limited to the page edge.
    Send(GDK_BUTTON_PRESS, 10, 10, 3);
    Send(GDK_BUTTON_RELEASE, 100, 100, 3);
    EXPECT_FALSE(preview.HasSelection());
}

}  // namespace
}  // namespace quoralt
