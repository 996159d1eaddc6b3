/*
 * Turns a Timer's on/off switch into a source on the GLib main loop. The clock keeps one
 * connection per running id, counted from 1; a Timer remembers its id and takes 0 to mean off.
 */
#include "app/mainwindow/Timer.h"

#include <glibmm/main.h>

#include <utility>

#include "base/IgnoredFailure.h"

namespace quoralt {

GlibTimerClock::~GlibTimerClock() {
    for (auto& entry : running_) {
        entry.second.disconnect();
    }
}

int GlibTimerClock::Start(unsigned intervalMs, std::function<void()> tick) {
    const int id = nextId_++;
    running_[id] = Glib::signal_timeout().connect(
        [tick = std::move(tick)] {
            try {
                tick();
            } catch (...) {
                LogIgnoredFailure("a timer's handler shows its own failures; nothing may reach GLib");
            }
            // true keeps the GLib source alive for the next tick; ending it is left to Stop.
            return true;
        },
        intervalMs);
    return id;
}

void GlibTimerClock::Stop(int id) {
    const auto found = running_.find(id);
    if (found != running_.end()) {
        found->second.disconnect();
        running_.erase(found);
    }
}

Timer::Timer(TimerClock& clock, unsigned intervalMs, std::function<void()> onTimer)
    : clock_(clock), intervalMs_(intervalMs), onTimer_(std::move(onTimer)) {}

Timer::~Timer() { SetEnabled(false); }

void Timer::SetEnabled(bool enabled) {
    if (enabled == Enabled()) {
        return;
    }
    if (enabled) {
        running_ = clock_.Start(intervalMs_, [this] { onTimer_(); });
    } else {
        const int id = running_;
        // Cleared before the clock is told, so Enabled() already answers false during Stop.
        running_ = 0;
        clock_.Stop(id);
    }
}

void Timer::SetInterval(unsigned intervalMs) {
    if (intervalMs == intervalMs_) {
        return;
    }
    intervalMs_ = intervalMs;
    if (Enabled()) {
        // A running source keeps the interval it was started with, so it has to be replaced.
        SetEnabled(false);
        SetEnabled(true);
    }
}

}  // namespace quoralt
