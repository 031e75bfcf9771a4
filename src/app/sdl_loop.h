// The loop of a real window: app steps at a fixed 60 a second, the window's
// events read as they come while it sleeps between steps, a frame presented
// only when its picture changed, the images the next touch may need decoded
// ahead, and one line a step in the frame log.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/frame_log.h"
#include "app/prefetch.h"
#include "app/sdl_window_keeper.h"
#include "content/content_pack.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"

namespace app {

class SdlLoop {
public:
    // Paced, steps keep real time and a frame is presented when its picture
    // changed; unpaced, each step runs at once and is presented (a script
    // played as fast as frames can be computed). `log` may be null.
    SdlLoop(App& app, const content::ContentPack& pack, platform::sdl::SdlInput& input,
            platform::sdl::SdlRenderer& renderer, WindowKeeper& window, bool paced, FrameLog* log);

    // Waits until the next step is due, reading the window's events meanwhile;
    // they reach the app when `take_input`, else they are dropped (a scripted
    // run ignores the keyboard, F11 too, but still follows the window). False
    // when the window asks to close.
    bool wait_for_step(bool take_input);
    // Runs the step: steps that fell behind the clock run undrawn, the last
    // of them drawn.
    void run_step();
    // Whether the last step presented a frame.
    bool presented() const { return presented_; }

private:
    // Handles one event of the window; false when it asks to close.
    bool take_event(const SDL_Event& e, bool take_input);
    bool read_events(bool take_input);
    bool wait_and_read(bool take_input);
    void hand_over_images_ahead();
    void hold_decoding_while_moving(bool drawn);
    void write_log(const platform::sdl::SdlRenderer::Activity& a, double start, double end, bool drawn);

    App& app_;
    const content::ContentPack& pack_;
    platform::sdl::SdlInput& input_;
    platform::sdl::SdlRenderer& renderer_;
    WindowKeeper& window_;
    bool paced_;
    FrameLog* log_;
    double origin_ms_;
    FrameClock clock_;
    // Steps due now and not yet run.
    int owed_ = 0;
    bool presented_ = false;
    // Drawn steps that presented since the picture last rested, and the
    // still steps in a row since the last that presented.
    int moving_steps_ = 0;
    int still_steps_ = 0;
    std::vector<platform::InputEvent> events_;
    ImagesAhead images_ahead_;
};

}  // namespace app
