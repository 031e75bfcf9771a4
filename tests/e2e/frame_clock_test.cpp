// The interactive loop's fixed step: real time kept on slow displays, no burst after a stall.
#include <gtest/gtest.h>

#include <limits>

#include "app/frame_clock.h"

namespace {

constexpr double step = 1000.0 / 60;
constexpr long forever = std::numeric_limits<long>::max();

// Steps run over `seconds` when the loop comes round every `period_ms`.
int steps_over(double period_ms, double seconds) {
    app::FrameClock clock(step, 0);
    int steps = 0;
    for (double t = 0; t < seconds * 1000; t += period_ms) steps += clock.steps_due(t);
    return steps;
}

TEST(FrameClock, KeepsSixtyStepsASecondWhateverTheLoopsPace) {
    // A display refreshing at 144, 60, 50 or 30 Hz, and a loop that sleeps to each step.
    for (double period : {1000.0 / 144, step, 20.0, 1000.0 / 30, 1.0}) {
        EXPECT_NEAR(steps_over(period, 10), 600, 2) << "every " << period << " ms";
    }
}

TEST(FrameClock, WaitsForTheNextStepAndCatchesUpAShortDelay) {
    app::FrameClock clock(step, 1000);
    EXPECT_EQ(clock.steps_due(1000), 1);
    EXPECT_EQ(clock.steps_due(1005), 0);
    EXPECT_NEAR(clock.wait_ms(1005), step - 5, 1e-9);
    // A frame that took 101 ms: the next step and the six it held up run at once.
    EXPECT_EQ(clock.steps_due(1000 + step + 101), 7);
    EXPECT_EQ(clock.steps_due(1000 + step + 102), 0);
}

TEST(FrameClock, StartsAfreshAfterAStallInsteadOfABurst) {
    app::FrameClock clock(step, 0);
    EXPECT_EQ(clock.steps_due(0), 1);
    // The window dragged for five seconds: one step, not three hundred.
    EXPECT_EQ(clock.steps_due(5000), 1);
    EXPECT_EQ(clock.steps_due(5001), 0);
    EXPECT_EQ(clock.steps_due(5000 + step), 1);
    // Just within the catch-up limit, every missed step still runs.
    app::FrameClock near_limit(step, 0);
    near_limit.steps_due(0);
    EXPECT_EQ(near_limit.steps_due(step * app::FrameClock::max_catch_up), app::FrameClock::max_catch_up);
}

}  // namespace

namespace {

// Steps slept through are counted however many there are (an hour's worth
// too), a script's wait counts no more than it asks, and the step after
// comes in its time.
TEST(FrameClock, CountsTheStepsSleptThroughWithoutACatchUpLimit) {
    app::FrameClock clock(step, 0);
    EXPECT_EQ(clock.steps_due(0), 1);
    EXPECT_EQ(clock.count_due(step / 2, forever), 0);
    const double hour = 3600 * 1000.0;
    EXPECT_EQ(clock.count_due(hour + 1, forever), 216000);
    EXPECT_EQ(clock.steps_due(hour + 2), 0);
    EXPECT_NEAR(clock.wait_ms(hour + 2), step - 2, 1e-6);
    // A wait of 10 steps, looked at long after: only its 10.
    EXPECT_NEAR(clock.due_at(10), hour + 10 * step, 1e-6);
    EXPECT_EQ(clock.count_due(hour + 100 * step, 10), 10);
    EXPECT_EQ(clock.count_due(hour + 100 * step + 1, forever), 90);
}

}  // namespace
