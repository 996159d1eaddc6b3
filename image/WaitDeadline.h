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

}  // namespace quoralt
