#pragma once

#include <sigc++/connection.h>

#include <functional>
#include <map>

namespace quoralt {

// Where timers get their ticks. The program uses the GLib main loop; tests use
// a clock they advance themselves, so timed behaviour is checked without waiting.
class TimerClock {
public:
    virtual ~TimerClock() = default;
    // Calls tick every intervalMs until stopped; returns an id for Stop.
    virtual int Start(unsigned intervalMs, std::function<void()> tick) = 0;
    virtual void Stop(int id) = 0;
};

// Ticks from Glib::signal_timeout on the default main context.
class GlibTimerClock : public TimerClock {
public:
    ~GlibTimerClock() override;
    int Start(unsigned intervalMs, std::function<void()> tick) override;
    void Stop(int id) override;

private:
    std::map<int, sigc::connection> running_;
    int nextId_ = 1;
};

// A timer with an interval and an on/off switch. Switching it on starts the
// count; switching on a timer that is already on changes nothing; a new
// interval while it is on starts the count again.
class Timer {
public:
    Timer(TimerClock& clock, unsigned intervalMs, std::function<void()> onTimer);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool Enabled() const { return running_ != 0; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return intervalMs_; }
    void SetInterval(unsigned intervalMs);

private:
    TimerClock& clock_;
    unsigned intervalMs_;
    std::function<void()> onTimer_;
    int running_ = 0;
};

}  // namespace quoralt
