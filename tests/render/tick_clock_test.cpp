#include "host/desktop/tick_clock.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr double kTick = 1.0 / 60.0;

TEST(TickClock, RunsOneTickPerStepOnTime) {
    TickClock clock(kTick, 4);
    clock.restart(10.0);
    EXPECT_EQ(clock.takeDueTicks(10.0), 1); // Due at once.
    EXPECT_EQ(clock.takeDueTicks(10.0 + kTick * 0.5), 0);
    EXPECT_NEAR(clock.secondsUntilNext(10.0 + kTick * 0.5), kTick * 0.5, 1e-9);
    int total = 1;
    for (int step = 1; step <= 120; ++step)
        total += clock.takeDueTicks(10.0 + step * kTick);
    EXPECT_EQ(total, 121); // Two seconds of steps, never more, never fewer.
}

TEST(TickClock, ShortDelaysCatchUpAndLongStallsAreClamped) {
    struct Case {
        double lateBy; // Seconds after the due time of the next tick.
        int expected;
    };
    const Case cases[] = {{0.0, 1}, {kTick * 1.5, 2}, {kTick * 3.2, 4}, {kTick * 4.5, 1}, {5.0, 1}};
    for (const Case& c : cases) {
        TickClock clock(kTick, 4);
        clock.restart(0);
        ASSERT_EQ(clock.takeDueTicks(0), 1);
        double now = kTick + c.lateBy;
        EXPECT_EQ(clock.takeDueTicks(now), c.expected) << c.lateBy;
        // Whatever happened, the clock is back in step: nothing more is due until a tick later.
        EXPECT_EQ(clock.takeDueTicks(now), 0) << c.lateBy;
        EXPECT_GT(clock.secondsUntilNext(now), 0) << c.lateBy;
        EXPECT_LE(clock.secondsUntilNext(now), kTick + 1e-9) << c.lateBy;
    }
}

TEST(TickClock, RestartDropsTheIdleTime) {
    TickClock clock(kTick, 4);
    clock.restart(0);
    EXPECT_EQ(clock.takeDueTicks(0), 1);
    clock.restart(30.0); // Idle for half a minute, then work again.
    EXPECT_EQ(clock.takeDueTicks(30.0), 1);
    EXPECT_EQ(clock.takeDueTicks(30.0 + kTick * 0.9), 0);
}

} // namespace
} // namespace host
