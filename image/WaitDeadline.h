#pragma once

#include <chrono>

namespace quoralt {

// A bound on every wait of the program's one thread while it exists: a bounded wait
// (such as the browser layer's main-loop waits) that would end later ends at the
// deadline, and one that starts after it returns at once. So a whole chain of waits,
// a page's load, preload and capture, stays within one bound however many single
// waits it holds. Nested scopes keep the earliest deadline.
class WaitDeadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit WaitDeadline(Clock::time_point deadline);
    ~WaitDeadline();
    WaitDeadline(const WaitDeadline&) = delete;
    WaitDeadline& operator=(const WaitDeadline&) = delete;

    // limit, shortened to what is left before the deadline (never below 0).
    static std::chrono::milliseconds Cap(std::chrono::milliseconds limit);
    // True while a deadline is set and has passed.
    static bool Passed();

private:
    Clock::time_point previous_;
};

// The end of an address's own time limit, which lies before its WaitDeadline (the
// limit plus a grace). Work the page can do without, the preload pass, is cut to
// it, so that it counts inside the limit and the capture and save keep the grace.
class PreloadDeadline {
public:
    using Clock = std::chrono::steady_clock;

    explicit PreloadDeadline(Clock::time_point deadline);
    ~PreloadDeadline();
    PreloadDeadline(const PreloadDeadline&) = delete;
    PreloadDeadline& operator=(const PreloadDeadline&) = delete;

    // limit, shortened to what is left before this deadline and the WaitDeadline.
    static std::chrono::milliseconds Cap(std::chrono::milliseconds limit);

private:
    Clock::time_point previous_;
};

}  // namespace quoralt
