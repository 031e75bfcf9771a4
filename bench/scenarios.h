// The busiest reader states, as input scripts that bring an app into the state
// and then keep it there (or cycle through it) one frame at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app.h"

namespace bench {

// Feeds one app its input and runs its frames; every frame is drawn or not,
// and a drawn frame is presented when its picture changed or, with `full`,
// always (to measure the cost of drawing a whole frame).
class Driver {
public:
    Driver(app::App& app, bool draw, bool full = false) : app_(app), draw_(draw), full_(full) {}

    app::App& app() { return app_; }
    void frames(int n = 1);
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    void tap(double x, double y);
    // Taps the middle of the first active element of the kind; false if there is none.
    bool tap(const std::string& kind);
    // Queues an input event for the next frame without running it.
    void queue(platform::InputEvent::Type type, double x, double y);
    // Runs one frame (drawn when the driver draws).
    void frame() {
        if (full_) app_.scene().force_redraw();
        app_.frame(draw_);
    }

private:
    app::App& app_;
    bool draw_;
    bool full_;
};

struct Scenario {
    std::string name;
    std::string description;
    // From the menu screen into the state; returns false when the app did not
    // reach it (the feature it needs is missing).
    std::function<bool(Driver&)> enter;
    // Queues the input of the i-th frame of the steady loop (possibly none).
    // The caller then runs one frame. The loop repeats every `cycle` frames.
    std::function<void(Driver&, int i)> step;
    int cycle = 1;
    // After the frame of step i: whether the app is in the state meant.
    std::function<bool(Driver&, int i)> check;
};

// 1. The list with a finger sliding over it and the title banner drawn.
// 2. Hadith 24 dragged up and down while segment overlay 2401 follows it and
//    the tour runs.
// 3. Swipes in flight: a swipe to the next hadith, its slide, a swipe back.
std::vector<Scenario> scenarios();

}  // namespace bench
