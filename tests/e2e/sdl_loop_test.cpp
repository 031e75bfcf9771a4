// The run loop in a window: a still screen is presented again only when the
// window asks for it (exposed, resized, the focus back, a lost device).
#include <gtest/gtest.h>


#include <SDL.h>

#include "app/app.h"
#include "app/sdl_app.h"
#include "app/sdl_loop.h"
#include "app/sdl_window_keeper.h"
#include "content/content_pack.h"
#include "e2e/offscreen_sdl.h"
#include "e2e/sdl_events.h"
#include "platform/headless/headless_sound.h"
#include "platform/headless/headless_system.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "support/app_harness.h"

namespace {

TEST(SdlLoop, AStillScreenIsPresentedAgainOnlyWhenTheWindowAsksForIt) {
    if (!e2e::demo_pack_built()) GTEST_SKIP() << "no demo pack at " << HADITH_DEMO_CONTENT;
    const e2e::OffscreenSdl sdl;
    ASSERT_TRUE(sdl.started()) << sdl.error();
    {
        content::ContentPack pack(HADITH_DEMO_CONTENT);
        platform::sdl::WindowOptions wo(720, 1280);
        wo.vsync = false;
        platform::sdl::SdlWindow window;
        std::string error;
        ASSERT_TRUE(window.open(wo, error)) << error;
        platform::sdl::SdlRenderer renderer(window.renderer(), app::drawing_assets(pack), 720, 1280);
        platform::headless::HeadlessSound sound;
        platform::headless::HeadlessSystem system;
        testing_support::TempDir data;
        app::App app(pack, data.file("data.ini"), renderer, sound, system);
        app.start();
        platform::sdl::SdlInput input(window.renderer());
        app::WindowKeeper kept(data.path());
        kept.watch(window.window(), wo);
        app::SdlLoop loop(app, pack, input, renderer, kept, true, nullptr);
        auto step = [&] {
            EXPECT_TRUE(loop.wait_for_step(true));
            loop.run_step();
            return loop.presented();
        };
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
