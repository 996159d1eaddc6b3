/*
 * Checks the timer's counting against a clock that moves only when a test advances it, so tick
 * times are exact and no test waits. The fixture's handler records the clock's time at each tick.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/mainwindow/ManualTimerClock.h"
#include "app/mainwindow/Timer.h"

namespace quoralt {
namespace {

struct TimerFixture : ::testing::Test {
    ManualTimerClock clock;
    std::vector<std::int64_t> ticks;
    // Declared last because it uses the clock and the vector: it is built after them and destroyed
    // before them.
    Timer timer{clock, 1000, [this] { ticks.push_back(clock.Now()); }};
};

TEST_F(TimerFixture, TicksEveryIntervalWhileOn) {
    timer.SetEnabled(true);
    clock.Advance(3500);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000, 2000, 3000}));
    timer.SetEnabled(false);
    clock.Advance(5000);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimerFixture, SwitchingOnAgainOrGivingTheSameIntervalKeepsCounting) {
    timer.SetEnabled(true);
    clock.Advance(600);
    timer.SetEnabled(true);
    timer.SetInterval(1000);
    // 600 + 400 reaches the first tick at 1000; a restarted count would not be due before 1600.
    clock.Advance(400);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1000}));
}

TEST_F(TimerFixture, ANewIntervalStartsTheCountAgain) {
    timer.SetEnabled(true);
    clock.Advance(600);
    // Changed at 600, so the next tick is due at 600 + 500 = 1100 and nothing may happen at 1099.
    timer.SetInterval(500);
    clock.Advance(499);
    EXPECT_TRUE(ticks.empty());
    clock.Advance(1);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1100}));
}

TEST_F(TimerFixture, ANewIntervalWhileOffOnlyTakesEffectWhenSwitchedOn) {
    timer.SetInterval(300);
    clock.Advance(1000);
    EXPECT_TRUE(ticks.empty());
    timer.SetEnabled(true);
    clock.Advance(300);
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{1300}));
}

TEST(Timer, AHandlerMaySwitchItsOwnTimerOff) {
    ManualTimerClock clock;
    int runs = 0;
    // The handler is written before the timer exists, so it reaches it through a pointer that must
    // be set before the timer is switched on.
    Timer* self = nullptr;
    Timer timer(clock, 100, [&] {
        ++runs;
        self->SetEnabled(false);
    });
    self = &timer;
    timer.SetEnabled(true);
    clock.Advance(1000);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_FALSE(clock.AnyRunning());
}

TEST(Timer, DestroyingARunningTimerStopsIt) {
    ManualTimerClock clock;
    {
        Timer timer(clock, 100, [] {});
        timer.SetEnabled(true);
    }
    EXPECT_FALSE(clock.AnyRunning());
}

}  // namespace
}  // namespace quoralt
