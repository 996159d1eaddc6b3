/*
 * Spins the default main context while a replacement GDK event handler sets user input aside.
 * RunMainLoopUntil holds an InputHoldOff for its loop, and nested waits share one depth count and
 * one list of held events. Neither is locked, so this belongs on the GTK thread.
 */
#include "capture/MainLoopWait.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

namespace quoralt {

namespace {

int holdOffDepth = 0;
std::vector<GdkEvent*> heldEvents;

bool IsUserInput(GdkEventType type) {
    switch (type) {
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
        case GDK_SCROLL:
        case GDK_TOUCH_BEGIN:
        case GDK_TOUCH_UPDATE:
        case GDK_TOUCH_END:
        case GDK_TOUCH_CANCEL:
        case GDK_DELETE:
            return true;
        default:
            return false;
    }
}

void HoldingEventHandler(GdkEvent* event, gpointer) {
    if (IsUserInput(event->type)) {
        // GDK owns the event only for this call, so a copy is kept; the destructor frees it.
        heldEvents.push_back(gdk_event_copy(event));
        return;
    }
    if (event->type == GDK_MOTION_NOTIFY) {
        return;
    }
    gtk_main_do_event(event);
}

void DispatchToGtk(GdkEvent* event, gpointer) { gtk_main_do_event(event); }

gboolean WakeUp(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

}  // namespace

InputHoldOff::InputHoldOff() {
    if (holdOffDepth++ == 0) {
        gdk_event_handler_set(HoldingEventHandler, nullptr, nullptr);
    }
}

InputHoldOff::~InputHoldOff() {
    if (--holdOffDepth == 0) {
        // Dispatching must be restored before the events go back, or they would be held again.
        gdk_event_handler_set(DispatchToGtk, nullptr, nullptr);
        std::vector<GdkEvent*> events;
        events.swap(heldEvents);
        for (GdkEvent* event : events) {
            gdk_event_put(event);
            gdk_event_free(event);
        }
    }
}

bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    if (done()) {
        return true;
    }
    InputHoldOff holdOff;
    bool timedOut = false;
    const auto interval = static_cast<guint>(std::max<std::chrono::milliseconds::rep>(limit.count(), 0));
    // The iteration below blocks until some source is ready, so this timer also guarantees that a
    // silent loop wakes at the limit.
    const guint timer = g_timeout_add(interval, WakeUp, &timedOut);
    while (!done() && !timedOut) {
        g_main_context_iteration(nullptr, TRUE);
    }
    if (!timedOut) {
        // Once fired, the timer has removed itself through G_SOURCE_REMOVE, and its id must not be
        // removed again.
        g_source_remove(timer);
    }
    return done();
}

}  // namespace quoralt
