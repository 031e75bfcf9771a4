/*
 * Paces the app's steps against a clock and logs each one. wait_for_step reads the window's events
 * until the clock says steps are owed; run_step spends one of them, so a paced caller alternates
 * the two. A backlog stays in owed_ between calls, and origin_ms_ is the zero of both the clock
 * and the logged times.
 */
#include "app/sdl_loop.h"

#include <vector>

#include "platform/sdl/sdl_clock.h"

namespace app {

using platform::sdl::now_ms;

bool read_window_events(platform::sdl::SdlInput& input, platform::sdl::SdlRenderer& renderer, App* app) {
    std::vector<platform::InputEvent> events;
    SDL_Event e;
    bool keep_running = true;
    while (SDL_PollEvent(&e)) {
        // A lost graphics device (a phone app sent to the background) leaves
        // every texture unusable; the next draws load them again.
        if (e.type == SDL_RENDER_DEVICE_RESET) renderer.release_textures();
        // A request to close does not stop the reading: the queue is still emptied and its events
        // handed on.
        if (!input.translate(e, events)) keep_running = false;
    }
    if (app) {
        for (const auto& event : events) app->queue_input(event);
    }
    return keep_running;
}

SdlLoop::SdlLoop(App& app, platform::sdl::SdlInput& input, platform::sdl::SdlRenderer& renderer, bool paced,
                 FrameLog* log)
    : app_(app),
      input_(input),
      renderer_(renderer),
      paced_(paced),
      log_(log),
      origin_ms_(now_ms()),
      clock_(1000.0 / scene::Scene::frame_rate, origin_ms_) {}

bool SdlLoop::wait_for_step(bool take_input) {
    if (!paced_) return read_window_events(input_, renderer_, take_input ? &app_ : nullptr);
    // With a backlog this loop is skipped, so those steps run with no events read between them.
    while (owed_ == 0) {
        if (!read_window_events(input_, renderer_, take_input ? &app_ : nullptr)) return false;
        const double now = now_ms();
        owed_ = clock_.steps_due(now);
        // The cast drops the fraction: a wait of 0.4 ms would become a delay of 0 and spin, so one
        // is added.
        if (owed_ == 0) SDL_Delay(static_cast<Uint32>(clock_.wait_ms(now)) + 1);
    }
    return true;
}

void SdlLoop::run_step() {
    if (owed_ > 0) --owed_;
    // With 3 steps owed the count falls to 2, 1, then 0, and only the third is drawn.
    const bool drawn = !paced_ || owed_ == 0;
    const double start = now_ms();
    app_.frame(drawn);
    const double end = now_ms();
    if (!log_) return;
    const platform::sdl::SdlRenderer::Activity a = renderer_.take_activity();
    FrameRecord r;
    r.frame = app_.scene().frame_count();
    r.start_ms = start - origin_ms_;
    r.draw_ms = a.draw_ms;
    r.step_ms = end - start - a.draw_ms;
    r.present_ms = a.presented ? a.presented_at_ms - origin_ms_ : -1;
    r.decoded_ahead = a.decoded_ahead;
    r.decoded_in_frame = a.decoded_in_frame;
    r.uploaded = a.uploaded;
    r.caught_up = !drawn;
    r.cpu_ms = process_cpu_ms();
    log_->write(r);
}

}  // namespace app
