#pragma once

#include <gtkmm.h>

#include <functional>

namespace quoralt {

// Runs the main loop until nothing is pending, a few rounds with the X
// server in between, so that requests made so far have taken effect.
inline void Pump() {
    auto display = Gdk::Display::get_default();
    for (int round = 0; round < 3; ++round) {
        display->sync();
        while (gtk_events_pending()) gtk_main_iteration_do(false);
    }
}

// Pumps until `done` holds, giving up after about two seconds.
inline bool PumpUntil(const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (done()) return true;
        Pump();
        g_usleep(10 * 1000);
    }
    return done();
}

// Delivers a key press to a widget's window through GTK's own event
// routing (grabs included), without moving the pointer.
inline void SendKey(Gtk::Widget& target, guint keyval) {
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(target.get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    auto seat = Gdk::Display::get_default()->get_default_seat();
    if (seat && seat->get_keyboard()) gdk_event_set_device(event, seat->get_keyboard()->gobj());
    gtk_main_do_event(event);
    gdk_event_free(event);
    Pump();
}

// Delivers a press of the first mouse button at a screen position to a
// widget's window, as GTK's routing would (grabs included).
inline void SendPress(Gtk::Widget& target, int rootX, int rootY) {
    int originX = 0, originY = 0;
    target.get_window()->get_origin(originX, originY);
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    event->button.window = GDK_WINDOW(g_object_ref(target.get_window()->gobj()));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.button = 1;
    event->button.x = rootX - originX;
    event->button.y = rootY - originY;
    event->button.x_root = rootX;
    event->button.y_root = rootY;
    auto seat = Gdk::Display::get_default()->get_default_seat();
    if (seat && seat->get_pointer()) gdk_event_set_device(event, seat->get_pointer()->gobj());
    gtk_main_do_event(event);
    gdk_event_free(event);
    Pump();
}

// Delivers a pointer event at (x, y) of a widget's own window: a motion, or a
// press or release of the first button.
inline void SendPointer(Gtk::Widget& target, GdkEventType type, double x, double y) {
    GdkEvent* event = gdk_event_new(type);
    GdkWindow* window = GDK_WINDOW(g_object_ref(target.get_window()->gobj()));
    int originX = 0, originY = 0;
    gdk_window_get_origin(window, &originX, &originY);
    if (type == GDK_MOTION_NOTIFY) {
        event->motion.window = window;
        event->motion.send_event = TRUE;
        event->motion.time = GDK_CURRENT_TIME;
        event->motion.x = x;
        event->motion.y = y;
        event->motion.x_root = originX + x;
        event->motion.y_root = originY + y;
    } else {
        event->button.window = window;
        event->button.send_event = TRUE;
        event->button.time = GDK_CURRENT_TIME;
        event->button.button = 1;
        event->button.x = x;
        event->button.y = y;
        event->button.x_root = originX + x;
        event->button.y_root = originY + y;
    }
    auto seat = Gdk::Display::get_default()->get_default_seat();
    if (seat && seat->get_pointer()) gdk_event_set_device(event, seat->get_pointer()->gobj());
    gtk_main_do_event(event);
    gdk_event_free(event);
    Pump();
}

// The widget's top-left corner on the screen.
inline Gdk::Point ScreenOrigin(Gtk::Widget& widget) {
    int x = 0, y = 0;
    widget.get_window()->get_origin(x, y);
    if (widget.get_has_window() && widget.get_is_toplevel()) return {x, y};
    return {x + widget.get_allocation().get_x(), y + widget.get_allocation().get_y()};
}

}  // namespace quoralt
