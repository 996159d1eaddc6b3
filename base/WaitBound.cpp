/*
 * Caps waits by an optional end point on the steady clock; without one, limits pass unchanged.
 */
#include "base/WaitBound.h"

#include <algorithm>

namespace quoralt {

std::chrono::milliseconds WaitBound::Cap(std::chrono::milliseconds limit) const {
    if (!end_) {
        return limit;
    }
    // Rounded up, so 0.4 ms left still gives 1 ms, not 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*end_ - Clock::now());
    // std::clamp needs low <= high, hence the max for negative limits.
    return std::clamp(left, std::chrono::milliseconds(0), std::max(limit, std::chrono::milliseconds(0)));
}

bool WaitBound::Passed() const { return end_ && Clock::now() >= *end_; }

WaitBound WaitBound::Within(const WaitBound& other) const {
    if (!end_) {
        return other;
    }
    if (!other.end_) {
        return *this;
    }
    return WaitBound(std::min(*end_, *other.end_));
}

}  // namespace quoralt
