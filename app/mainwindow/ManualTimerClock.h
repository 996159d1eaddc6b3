#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "app/mainwindow/Timer.h"

namespace quoralt {

// A clock that moves only when told to: Advance fires every tick that falls
// due, in time order, as the main loop would. For tests of timed behaviour.
class ManualTimerClock : public TimerClock {
public:
    int Start(unsigned intervalMs, std::function<void()> tick) override;
    void Stop(int id) override;

    void Advance(std::int64_t milliseconds);
    std::int64_t Now() const { return now_; }
    bool AnyRunning() const { return !timers_.empty(); }

private:
    struct Entry {
        unsigned Interval;
        std::int64_t Due;
        std::function<void()> Tick;
    };
    std::map<int, Entry> timers_;
    std::int64_t now_ = 0;
    int nextId_ = 1;
};

}  // namespace quoralt
