// The fixed step of the interactive loop: how many app frames are due at a given time.
#pragma once

#include <algorithm>

namespace app {

// Counts 1/60 s steps against a clock in milliseconds. A loop that falls a
// little behind (a slow frame, a display that refreshes slower than 60 Hz)
// catches up by running several steps before it draws again, so the app keeps
// real time; one far behind (the window dragged, the machine asleep) starts
// afresh with a single step instead of replaying a burst of frames.
class FrameClock {
public:
    FrameClock(double step_ms, double now_ms) : step_ms_(step_ms), next_ms_(now_ms) {}

    // The most steps run to catch up at once: a quarter of a second.
    static constexpr int max_catch_up = 15;

    // Steps due at `now_ms` (0 when the next is still ahead); counts them as run.
    int steps_due(double now_ms) {
        if (now_ms < next_ms_) return 0;
        const double behind = now_ms - next_ms_;
        int due = 1 + static_cast<int>(behind / step_ms_);
        if (due > max_catch_up) {
            next_ms_ = now_ms + step_ms_;
            return 1;
        }
        next_ms_ += due * step_ms_;
        return due;
    }

    // The steps due at `now_ms`, at most `most`, counted as run, with no
    // catch-up limit: the steps a loop asleep on a still screen slept
    // through, which change nothing and so are counted rather than run.
    long count_due(double now_ms, long most) {
        if (now_ms < next_ms_ || most <= 0) return 0;
        const long due = std::min(most, 1 + static_cast<long>((now_ms - next_ms_) / step_ms_));
        next_ms_ += static_cast<double>(due) * step_ms_;
        return due;
    }
    // The time at which `n` (at least 1) more steps are due.
    double due_at(long n) const { return next_ms_ + static_cast<double>(n - 1) * step_ms_; }

    // Milliseconds until the next step is due (0 when it is due now).
    double wait_ms(double now_ms) const { return next_ms_ > now_ms ? next_ms_ - now_ms : 0; }

private:
    double step_ms_;
    double next_ms_;
};

}  // namespace app
