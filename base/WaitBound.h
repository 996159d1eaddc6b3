#pragma once

#include <chrono>
#include <optional>

namespace quoralt {

// The end of a page's whole time, handed to what waits on that page: a wait that
// would end later ends at it, and one that starts after it returns at once. So a
// chain of waits (a page's load, preload and capture) stays within one bound however
// many single waits it holds. A default bound never ends. Each browser holds its own,
// so pages captured side by side do not cut each other short.
class WaitBound {
public:
    using Clock = std::chrono::steady_clock;

    WaitBound() = default;
    explicit WaitBound(Clock::time_point end) : end_(end) {}

    // limit, shortened to what is left before the end (never below 0).
    std::chrono::milliseconds Cap(std::chrono::milliseconds limit) const;
    // True once the end has passed.
    bool Passed() const;
    // The earlier of the two bounds.
    WaitBound Within(const WaitBound& other) const;

private:
    std::optional<Clock::time_point> end_;
};

}  // namespace quoralt
