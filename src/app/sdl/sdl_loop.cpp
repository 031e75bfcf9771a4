#include "app/sdl/sdl_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/sdl/sdl_clock.h"

namespace app {

using platform::sdl::now_ms;

namespace {

// What the window shows may be gone or shown anew: drawn again even if the
// picture is unchanged.
bool needs_redraw(const SDL_Event& e) {
    switch (e.type) {
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
    case SDL_DISPLAYEVENT:
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

// Where the window is on the screen and the logical screen in it.
atspi::WindowPlace window_place(SDL_Renderer* renderer) {
    atspi::WindowPlace p;
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    if (!window) return p;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.w, &p.h);
    int lw = 0, lh = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    SDL_RenderLogicalToWindow(renderer, 0, 0, &x0, &y0);
    SDL_RenderLogicalToWindow(renderer, static_cast<float>(lw), static_cast<float>(lh), &x1, &y1);
    p.origin_x = x0;
    p.origin_y = y0;
    p.scale = lw > 0 ? static_cast<double>(x1 - x0) / lw : 1;
    p.active = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return p;
}

}  // namespace

SdlLoop::SdlLoop(App& app, const content::ContentPack& pack, platform::sdl::SdlInput& input,
                 platform::sdl::SdlRenderer& renderer, WindowKeeper& window, Options options)
    : app_(app),
      pack_(pack),
      input_(input),
      renderer_(renderer),
      window_(window),
      paced_(options.paced),
      sleeps_(options.sleeps),
      log_(options.log),
      sound_(options.sound),
      media_(options.media),
      accessibility_(options.accessibility),
      origin_ms_(now_ms()),
      clock_(1000.0 / scene::Scene::frame_rate, origin_ms_) {}

bool SdlLoop::take_event(const SDL_Event& e, bool take_input) {
    // A lost graphics device (a phone app sent to the background) leaves
    // every texture unusable; the next draws load them again.
    if (e.type == SDL_RENDER_DEVICE_RESET) renderer_.release_all_textures();
    if (needs_redraw(e)) app_.scene().force_redraw();
    if (take_input || e.type != SDL_KEYDOWN) window_.handle(e);
    // A media control's command is taken in a scripted run too: such a run
    // offers the controls only when its command line asks for them.
    if (media_) {
        if (const std::optional<platform::Key> key = media_->command(e)) {
            app_.queue_input(platform::InputEvent::of_key(*key));
            return true;
        }
    }
    if (accessibility_ && accessibility_->owns(e)) {
        take_accessibility_requests();
        return true;
    }
    events_.clear();
    const bool keep_running = input_.translate(e, events_);
    if (take_input) {
        for (const auto& event : events_) app_.queue_input(event);
    }
    return keep_running;
}

bool SdlLoop::read_events(bool take_input) {
    SDL_Event e;
    bool keep_running = true;
    while (SDL_PollEvent(&e)) keep_running = take_event(e, take_input) && keep_running;
    return keep_running;
}

bool SdlLoop::wait_for_step(bool take_input) {
    const bool keep_running = wait_and_read(take_input);
    tend(now_ms());
    return keep_running;
}

void SdlLoop::tend(double now) {
    if (sound_) sound_->rest_when_silent(now);
    window_.save(false);
}

double SdlLoop::tend_due(double now) const {
    double due = sound_ ? sound_->rest_due_ms() : std::numeric_limits<double>::infinity();
    if (const std::optional<double> save = window_.save_due_in_ms()) due = std::min(due, now + *save);
    return due;
}

// Only after a drawn step: one run undrawn to catch up may have left the
// screen showing an older picture.
bool SdlLoop::asleep() const {
    return sleeps_ && owed_ == 0 && app_.still() && (paced_ || !sound_ || !sound_->device_awake());
}

long SdlLoop::sleep_through(long most, bool take_input, bool& keep_running) {
    keep_running = true;
    // Nothing moves while asleep: the worker decodes ahead freely.
    moving_steps_ = still_steps_ = 0;
    renderer_.hold_decoding_ahead(false);
    long slept = 0;
    if (!paced_) {
        keep_running = read_events(take_input);
        slept = most;
    }
    while (slept < most && asleep()) {
        const double now = now_ms();
        tend(now);
        slept += clock_.count_due(now, most - slept);
        if (slept >= most) break;
        double wake = most == forever ? std::numeric_limits<double>::infinity() : clock_.due_at(most - slept);
        wake = std::min(wake, tend_due(now));
        SDL_Event e;
        const int wait_ms = static_cast<int>(std::ceil(std::max(0.0, wake - now)));
        const bool woken = std::isinf(wake) ? SDL_WaitEvent(&e) == 1 : SDL_WaitEventTimeout(&e, wait_ms) == 1;
        // A wait without a timeout that fails leaves the sleep to the loop's
        // own wait, which has one.
        if (!woken && std::isinf(wake)) break;
        if (!woken) continue;
        // The steps due before the event changed nothing; the event is
        // answered by the next step, as it would have been awake.
        slept += clock_.count_due(now_ms(), most - slept);
        keep_running = take_event(e, take_input);
        break;
    }
    app_.count_still_frames(static_cast<std::uint64_t>(slept));
    return slept;
}

bool SdlLoop::wait_and_read(bool take_input) {
    if (!paced_) return read_events(take_input);
    // The steps of one catch-up run after a single read.
    if (owed_ > 0) return true;
    if (asleep()) {
        bool keep_running = true;
        sleep_through(forever, take_input, keep_running);
        if (!keep_running) return false;
    }
    bool read = false;
    while (owed_ == 0) {
        const double now = now_ms();
        owed_ = clock_.steps_due(now);
        if (owed_ > 0) break;
        // Asleep until the step is due or the window has something to say,
        // so that a touch is read the moment it comes. Each call reads what
        // the window sent first.
        SDL_Event e;
        read = true;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(clock_.wait_ms(now)))) && !take_event(e, take_input))
            return false;
    }
    // A step due at once (the loop behind the clock) still reads the window first.
    return read || read_events(take_input);
}

void SdlLoop::run_step() {
    if (owed_ > 0) --owed_;
    const bool drawn = !paced_ || owed_ == 0;
    // A script played as fast as frames can be computed presents every frame,
    // as it always has: its run takes the time its frames take to draw, which
    // is what the sound recorded meanwhile (the disk audio driver) follows.
    if (!paced_) app_.scene().force_redraw();
    const double start = now_ms();
    app_.frame(drawn);
    hand_over_images_ahead();
    tell_media_controls();
    tell_accessibility();
    const double end = now_ms();
    const platform::sdl::SdlRenderer::Activity a = renderer_.take_activity();
    presented_ = a.presented;
    if (paced_) hold_decoding_while_moving(drawn);
    if (log_) write_log(a, start, end, drawn);
}

// A page decoded ahead takes a core for 10 ms or more; while the picture
// moves (a slide, a drag) that is taken from the frames being drawn, on a
// renderer that draws on the processor above all. So the worker starts no
// new decode until the picture has rested for a few steps; one that never
// rests holds it back no longer than a second.
void SdlLoop::hold_decoding_while_moving(bool drawn) {
    constexpr int settled_after = 3, held_at_most = scene::Scene::frame_rate;
    if (!drawn) return;
    if (presented_) {
        ++moving_steps_;
        still_steps_ = 0;
    } else if (++still_steps_ >= settled_after) {
        moving_steps_ = 0;
    }
    renderer_.hold_decoding_ahead(moving_steps_ > 0 && moving_steps_ <= held_at_most);
}

// Handed over when the answer changes: another hadith shown, another screen.
void SdlLoop::hand_over_images_ahead() {
    if (images_ahead_.update(app_.scene(), app_.state(), app_.catalogue(), pack_))
        renderer_.decode_ahead(images_ahead_.images());
}

// Only a change is told: a still app tells nothing, and nothing is sent
// that would wake the desktop's side.
void SdlLoop::tell_media_controls() {
    if (!media_) return;
    MediaState now = media_state(app_, pack_);
    if (media_told_ && *media_told_ == now) return;
    media_->show(now);
    media_told_ = std::move(now);
}

// A screen reader's requests are taken in a scripted run too: such a run
// offers the tree only when its command line asks for it.
void SdlLoop::take_accessibility_requests() {
    for (const Accessibility::Request& r : accessibility_->take_requests()) {
        if (r.type == Accessibility::Request::Type::activate) {
            app_.activate(r.kind);
        } else {
            app_.focus_on(r.element);
        }
    }
}

// After a step that changed something the tree is worked out again and
// handed over only when it differs, with what the live region says of the
// change; a still app works nothing out and hands nothing over. The
// window's place is handed over when it moved, was resized or took or lost
// the keyboard.
void SdlLoop::tell_accessibility() {
    if (!accessibility_ || !accessibility_->offered()) return;
    const atspi::WindowPlace place = window_place(renderer_.sdl_renderer());
    if (!place_told_ || *place_told_ != place) {
        accessibility_->place(place);
        place_told_ = place;
    }
    // A still app is asked nothing, unless places that moved until now were
    // held back: they are told at rest.
    if (app_.still() && semantics_.version() > 0 && !semantics_.holding()) return;
    const bool changed = semantics_.update(app_, app_.keyboard_focus());
    std::string said = semantics_.take_message();
    if (changed || !said.empty()) accessibility_->show(changed ? &semantics_.tree() : nullptr, std::move(said));
}

void SdlLoop::write_log(const platform::sdl::SdlRenderer::Activity& a, double start, double end, bool drawn) {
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
    if (r.frame % scene::Scene::frame_rate == 0) r.cpu_ms = process_cpu_ms();
    log_->write(r);
}

}  // namespace app
