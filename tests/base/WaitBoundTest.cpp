/*
 * Checks how a WaitBound shortens a wait and how two bounds combine. The ends are set seconds away
 * from a clock reading taken at the start of each test, and results that depend on the time left
 * are compared with a range.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "base/WaitBound.h"

namespace quoralt {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(WaitBound, CapsWaitsToWhatIsLeftAndNeverBelowZero) {
    const auto now = WaitBound::Clock::now();
    struct Case {
        const char* Name;
        WaitBound Bound;
        milliseconds Limit;
        // A range, since time goes by between reading now and calling Cap: "near" has 3 seconds
        // left at first and may lose up to one before the check fails.
        milliseconds Least;
        milliseconds Most;
        bool Passed;
    };
    const Case cases[] = {
        {"none", WaitBound(), seconds(10), seconds(10), seconds(10), false},
        {"far off", WaitBound(now + seconds(60)), seconds(10), seconds(10), seconds(10), false},
        {"near", WaitBound(now + seconds(3)), seconds(10), seconds(2), seconds(3), false},
        {"passed", WaitBound(now - seconds(1)), seconds(10), milliseconds(0), milliseconds(0), true},
        {"negative limit", WaitBound(now + seconds(3)), milliseconds(-5), milliseconds(0), milliseconds(0),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const milliseconds capped = c.Bound.Cap(c.Limit);
        EXPECT_GE(capped, c.Least);
        EXPECT_LE(capped, c.Most);
        EXPECT_EQ(c.Bound.Passed(), c.Passed);
    }
}

// Both orders are tried, so the result may not depend on which bound is asked. A default bound
// sets no end and gives way to the other.
TEST(WaitBound, WithinKeepsTheEarlierEnd) {
    const auto now = WaitBound::Clock::now();
    const WaitBound early(now - seconds(1));
    const WaitBound late(now + seconds(60));
    EXPECT_TRUE(early.Within(late).Passed());
    EXPECT_TRUE(late.Within(early).Passed());
    EXPECT_TRUE(WaitBound().Within(early).Passed());
    EXPECT_TRUE(early.Within(WaitBound()).Passed());
    EXPECT_FALSE(WaitBound().Within(WaitBound()).Passed());
    // About 60 of the 90 seconds are left; asking for more than 50 allows a slow run nearly 10.
    EXPECT_GT(WaitBound().Within(late).Cap(seconds(90)), seconds(50));
}

}  // namespace
}  // namespace quoralt
