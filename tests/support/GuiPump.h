#pragma once

#include <glib.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>

namespace quoralt::testing {

// Handles every pending GTK event, as the main loop would between two handlers.
inline void PumpEvents() {
    while (gtk_events_pending()) {
        gtk_main_iteration_do(FALSE);
    }
}

// Runs the main loop until the condition holds or the time limit passes.
inline bool PumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        gtk_main_iteration_do(FALSE);
        if (!gtk_events_pending()) {
            g_usleep(2000);
        }
    }
    return true;
}

}  // namespace quoralt::testing
