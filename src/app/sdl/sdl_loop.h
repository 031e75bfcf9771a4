// The loop of a real window: app steps at a fixed 60 a second, the window's
// events read as they come while it sleeps between steps, asleep with no
// step at all while nothing can change, a frame presented only when its
// picture changed, the images the next touch may need decoded ahead, the
// sound device resting while nothing sounds, and one line a step in the
// frame log.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/frame_log.h"
#include "app/media_state.h"
#include "app/prefetch.h"
#include "app/semantics.h"
#include "app/sdl/sdl_accessibility.h"
#include "app/sdl/sdl_media_controls.h"
#include "app/sdl/sdl_window_keeper.h"
#include "content/content_pack.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_sound.h"

namespace app {

class SdlLoop {
public:
    // A sleep that only an event ends.
    static constexpr long forever = std::numeric_limits<long>::max();

    struct Options {
        // Paced, steps keep real time and a frame is presented when its
        // picture changed; unpaced, each step runs at once and is presented
        // (a script played as fast as frames can be computed).
        bool paced = true;
        // While the app is still (App::still) no step runs: the steps it
        // sleeps through are counted. Off, every step runs.
        bool sleeps = true;
        // May be null.
        FrameLog* log = nullptr;
        // The sound output whose device rests while nothing sounds; may be null.
        platform::sdl::SdlSound* sound = nullptr;
        // The desktop's media controls, told the app's state after a step
        // when it changed, their commands taken as input; may be null.
        MediaControls* media = nullptr;
        // The desktop's screen reader, handed the semantic tree after a step
        // that changed it and the window's place when it changed, its
        // requests taken as input; may be null.
        Accessibility* accessibility = nullptr;
    };

    SdlLoop(App& app, const content::ContentPack& pack, platform::sdl::SdlInput& input,
            platform::sdl::SdlRenderer& renderer, WindowKeeper& window, Options options);

    // Waits until the next step is due, reading the window's events meanwhile;
    // they reach the app when `take_input`, else they are dropped (a scripted
    // run ignores the keyboard, F11 too, but still follows the window). False
    // when the window asks to close. While the app is still it sleeps until
    // an event comes, with no timeout unless the sound device is to rest or
    // the window's place to be written; the steps slept through are counted.
    bool wait_for_step(bool take_input);
    // Whether the loop would sleep now: sleeping is on, the last step was
    // drawn and the app is still.
    // An unpaced run, whose time is the time its frames take, sleeps only
    // while no sound device plays: what the device plays follows that time.
    bool asleep() const;
    // Asleep, counts at most `most` steps (a script's wait) as they come
    // due, reading the window's events; stops early when one comes. Returns
    // the steps counted, and sets `keep_running` false when the window asks
    // to close.
    long sleep_through(long most, bool take_input, bool& keep_running);
    // Runs the step: steps that fell behind the clock run undrawn, the last
    // of them drawn.
    void run_step();
    // Whether the last step presented a frame.
    bool presented() const { return presented_; }
    // Whether steps of a run that fell behind the clock are still to run
    // before the one that is drawn.
    bool catching_up() const { return owed_ > 0; }

private:
    // Handles one event of the window; false when it asks to close.
    bool take_event(const SDL_Event& e, bool take_input);
    bool read_events(bool take_input);
    bool wait_and_read(bool take_input);
    // What the loop does while time passes, asleep or not: the sound device
    // rests, the window's settled place is written.
    void tend(double now);
    // When `tend` next has something to do, infinity when never.
    double tend_due(double now) const;
    void hand_over_images_ahead();
    void tell_media_controls();
    void tell_accessibility();
    void take_accessibility_requests();
    void hold_decoding_while_moving(bool drawn);
    void write_log(const platform::sdl::SdlRenderer::Activity& a, double start, double end, bool drawn);

    App& app_;
    const content::ContentPack& pack_;
    platform::sdl::SdlInput& input_;
    platform::sdl::SdlRenderer& renderer_;
    WindowKeeper& window_;
    bool paced_;
    bool sleeps_;
    FrameLog* log_;
    platform::sdl::SdlSound* sound_;
    MediaControls* media_;
    // What the media controls were last told.
    std::optional<MediaState> media_told_;
    Accessibility* accessibility_;
    Semantics semantics_;
    std::optional<atspi::WindowPlace> place_told_;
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
