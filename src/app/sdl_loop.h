// The loop of a real window: app steps at a fixed 60 a second, the window's
// events read while it waits, and one line a step in the frame log.
#pragma once

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/frame_log.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"

namespace app {

// Reads the window's events, handing input to `app` when given; false when
// the window asks to close.
bool read_window_events(platform::sdl::SdlInput& input, platform::sdl::SdlRenderer& renderer, App* app);

class SdlLoop {
public:
    // Paced, steps keep real time; unpaced, each step runs at once and is drawn
    // (a script played as fast as frames can be computed). `log` may be null.
    SdlLoop(App& app, platform::sdl::SdlInput& input, platform::sdl::SdlRenderer& renderer, bool paced,
            FrameLog* log);

    // Waits until the next step is due, reading the window's events meanwhile;
    // they reach the app when `take_input`, else they are dropped. False when
    // the window asks to close.
    bool wait_for_step(bool take_input);
    // Runs the step: steps that fell behind the clock run undrawn, the last
    // of them drawn.
    void run_step();

private:
    App& app_;
    platform::sdl::SdlInput& input_;
    platform::sdl::SdlRenderer& renderer_;
    bool paced_;
    FrameLog* log_;
    double origin_ms_;
    FrameClock clock_;
    // Steps due now and not yet run.
    int owed_ = 0;
};

}  // namespace app
