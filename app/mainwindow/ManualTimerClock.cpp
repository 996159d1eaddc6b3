#include "app/mainwindow/ManualTimerClock.h"

#include <algorithm>
#include <utility>

namespace quoralt {

int ManualTimerClock::Start(unsigned intervalMs, std::function<void()> tick) {
    const int id = nextId_++;
    // GLib never fires a timeout of 0 in the same instant; neither do we.
    const unsigned interval = std::max(intervalMs, 1u);
    timers_[id] = Entry{interval, now_ + interval, std::move(tick)};
    return id;
}

void ManualTimerClock::Stop(int id) { timers_.erase(id); }

void ManualTimerClock::Advance(std::int64_t milliseconds) {
    const std::int64_t end = now_ + milliseconds;
    for (;;) {
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.Due <= end && (next == timers_.end() || it->second.Due < next->second.Due)) {
                next = it;
            }
        }
        if (next == timers_.end()) {
            break;
        }
        now_ = next->second.Due;
        next->second.Due += next->second.Interval;
        // The tick may stop or start timers, this one included.
        const std::function<void()> tick = next->second.Tick;
        tick();
    }
    now_ = end;
}

}  // namespace quoralt
