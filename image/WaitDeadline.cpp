#include "image/WaitDeadline.h"

#include <algorithm>

namespace quoralt {
namespace {

// time_point::max(): no deadline.
WaitDeadline::Clock::time_point current = WaitDeadline::Clock::time_point::max();

}  // namespace

WaitDeadline::WaitDeadline(Clock::time_point deadline) : previous_(current) {
    current = std::min(current, deadline);
}

WaitDeadline::~WaitDeadline() { current = previous_; }

std::chrono::milliseconds WaitDeadline::Cap(std::chrono::milliseconds limit) {
    if (current == Clock::time_point::max()) {
        return limit;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(current - Clock::now());
    return std::clamp(left, std::chrono::milliseconds(0), limit);
}

bool WaitDeadline::Passed() { return Clock::now() >= current; }

}  // namespace quoralt
