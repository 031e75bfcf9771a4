// The run loop in a window: a still screen is presented again only when the
// window asks for it (exposed, resized, the focus back, a lost device), and
// sleeps until an event comes.
#include <gtest/gtest.h>

#include <thread>

#include <SDL.h>

#include "app/app.h"
#include "app/sdl/sdl_app.h"
#include "app/sdl/sdl_loop.h"
#include "app/sdl/sdl_window_keeper.h"
#include "content/content_pack.h"
#include "e2e/offscreen_sdl.h"
#include "e2e/sdl_events.h"
#include "platform/headless/headless_sound.h"
#include "platform/headless/headless_system.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "support/app_harness.h"

namespace {

// The app in an offscreen window, run by its loop.
struct LoopRig {
    explicit LoopRig(bool sleeps)
        : pack(HADITH_DEMO_CONTENT),
          opened(window.open(options(), error)),
          renderer(window.renderer(), app::drawing_assets(pack), 720, 1280),
          app(pack, data.file("data.ini"), renderer, sound, system),
          input(window.renderer()),
          kept(data.path()),
          loop(app, pack, input, renderer, kept, loop_options(sleeps)) {
        app.start();
        kept.watch(window.window(), options());
    }
    static platform::sdl::WindowOptions options() {
        platform::sdl::WindowOptions wo(720, 1280);
        wo.vsync = false;
        return wo;
    }
    static app::SdlLoop::Options loop_options(bool sleeps) {
        app::SdlLoop::Options lo;
        lo.sleeps = sleeps;
        return lo;
    }
    // One drawn step as the run loop takes it, after the undrawn ones of a
    // run behind the clock (a loaded machine); whether it presented.
    bool step() {
        do {
            EXPECT_TRUE(loop.wait_for_step(true));
            loop.run_step();
        } while (loop.catching_up());
        return loop.presented();
    }

    std::string error;
    content::ContentPack pack;
    platform::sdl::SdlWindow window;
    bool opened;
    platform::sdl::SdlRenderer renderer;
    platform::headless::HeadlessSound sound;
    platform::headless::HeadlessSystem system;
    testing_support::TempDir data;
    app::App app;
    platform::sdl::SdlInput input;
    app::WindowKeeper kept;
    app::SdlLoop loop;
};

TEST(SdlLoop, AStillScreenIsPresentedAgainOnlyWhenTheWindowAsksForIt) {
    if (!e2e::demo_pack_built()) GTEST_SKIP() << "no demo pack at " << HADITH_DEMO_CONTENT;
    const e2e::OffscreenSdl sdl;
    ASSERT_TRUE(sdl.started()) << sdl.error();
    {
        LoopRig rig(false);
        ASSERT_TRUE(rig.opened) << rig.error;
        platform::sdl::SdlWindow& window = rig.window;
        platform::sdl::SdlRenderer& renderer = rig.renderer;
        auto step = [&] { return rig.step(); };
        ASSERT_TRUE(step()) << "the first frame";
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(step()) << "the menu at rest";

        const Uint32 id = SDL_GetWindowID(window.window());
        auto window_event = [id](Uint8 what) { return e2e::window_event(id, what); };
        using e2e::event_of;
        SDL_Event moved = event_of(SDL_MOUSEMOTION);
        moved.motion.windowID = id;
        moved.motion.x = 100;
        moved.motion.y = 100;
        struct Case {
            const char* what;
            SDL_Event event;
            bool presented;
        };
        const Case table[] = {
            {"exposed", window_event(SDL_WINDOWEVENT_EXPOSED), true},
            {"resized", window_event(SDL_WINDOWEVENT_SIZE_CHANGED), true},
            {"focus back", window_event(SDL_WINDOWEVENT_FOCUS_GAINED), true},
            {"moved", window_event(SDL_WINDOWEVENT_MOVED), false},
            {"render targets lost", event_of(SDL_RENDER_TARGETS_RESET), true},
            {"device lost", event_of(SDL_RENDER_DEVICE_RESET), true},
            // A mouse moving without a button down touches nothing.
            {"mouse moved", moved, false},
        };
        for (const Case& c : table) {
            SDL_Event e = c.event;
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            EXPECT_EQ(step(), c.presented) << c.what;
            EXPECT_FALSE(step()) << "at rest again after: " << c.what;
        }
        // Every texture went with the lost device, and the redraw loaded them again.
        EXPECT_GT(renderer.texture_count(), 0u);
    }
}

}  // namespace

namespace {

// Asleep on a still screen, the loop waits for the window without a
// timeout: an event a while later wakes it, the steps it slept through are
// counted, not run, and the event is answered by the next step.
TEST(SdlLoop, SleepsOnAStillScreenUntilAnEventComes) {
    if (!e2e::demo_pack_built()) GTEST_SKIP() << "no demo pack at " << HADITH_DEMO_CONTENT;
    const e2e::OffscreenSdl sdl;
    ASSERT_TRUE(sdl.started()) << sdl.error();
    LoopRig rig(true);
    ASSERT_TRUE(rig.opened) << rig.error;
    for (int i = 0; i < 10 && !rig.loop.asleep(); ++i) rig.step();
    ASSERT_TRUE(rig.loop.asleep()) << "the menu at rest";

    constexpr Uint32 later_ms = 400;
    const Uint64 frames_before = rig.app.scene().frame_count();
    const double start = platform::sdl::now_ms();
    std::thread touch([] {
        SDL_Delay(later_ms);
        SDL_Event e = e2e::event_of(SDL_FINGERDOWN);
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.5f;
        SDL_PushEvent(&e);
    });
    ASSERT_TRUE(rig.loop.wait_for_step(true));
    const double slept = platform::sdl::now_ms() - start;
    touch.join();
    EXPECT_GE(slept, later_ms - 5) << "woke before the event";
    const Uint64 counted = rig.app.scene().frame_count() - frames_before;
    EXPECT_NEAR(static_cast<double>(counted), slept * 60 / 1000, 2) << "the steps slept through";
    EXPECT_FALSE(rig.app.scene().touch_down());
    rig.loop.run_step();
    EXPECT_TRUE(rig.app.scene().touch_down()) << "the touch answered in the next step";
    EXPECT_EQ(rig.app.scene().frame_count(), frames_before + counted + 1);
}

}  // namespace
