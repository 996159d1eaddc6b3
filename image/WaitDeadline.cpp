/*
 * Keeps two deadlines in file-level variables and shortens wait limits to the time left before
 * them. Each scope object saves the value it finds, sets the earlier of the two and puts the saved
 * one back when destroyed, so scopes must end in reverse order of creation.
 */
#include "image/WaitDeadline.h"

#include <algorithm>

namespace quoralt {
namespace {

// time_point::max(): no deadline.
WaitDeadline::Clock::time_point current = WaitDeadline::Clock::time_point::max();
WaitDeadline::Clock::time_point preloadEnd = WaitDeadline::Clock::time_point::max();

std::chrono::milliseconds LeftBefore(WaitDeadline::Clock::time_point deadline,
                                     std::chrono::milliseconds limit) {
    if (deadline == WaitDeadline::Clock::time_point::max()) {
        return limit;
    }
    // Rounded up, so 0.4 ms left gives 1 ms, not 0; a passed deadline gives a negative value,
    // clamped to 0. limit must not be negative.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WaitDeadline::Clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), limit);
}

}  // namespace

WaitDeadline::WaitDeadline(Clock::time_point deadline) : previous_(current) {
    current = std::min(current, deadline);
}

WaitDeadline::~WaitDeadline() { current = previous_; }

std::chrono::milliseconds WaitDeadline::Cap(std::chrono::milliseconds limit) {
    return LeftBefore(current, limit);
}

bool WaitDeadline::Passed() { return Clock::now() >= current; }

PreloadDeadline::PreloadDeadline(Clock::time_point deadline) : previous_(preloadEnd) {
    preloadEnd = std::min(preloadEnd, deadline);
}

PreloadDeadline::~PreloadDeadline() { preloadEnd = previous_; }

std::chrono::milliseconds PreloadDeadline::Cap(std::chrono::milliseconds limit) {
    // An unset deadline is the maximum, so the other one decides.
    return LeftBefore(std::min(preloadEnd, current), limit);
}

}  // namespace quoralt
