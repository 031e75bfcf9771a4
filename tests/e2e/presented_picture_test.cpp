// Drawing only the frames whose picture changed shows, after every frame, the
// very picture that drawing every frame whole shows: over a long run of the
// soak's random input, on SDL's software renderer, pixel for pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/app.h"
#include "app/prefetch.h"
#include "app/sdl/sdl_app.h"
#include "content/content_pack.h"
#include "content/rules.h"
#include "e2e/offscreen_sdl.h"
#include "e2e/soak_mirror.h"
#include "platform/headless/headless_sound.h"
#include "platform/headless/headless_system.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "support/app_harness.h"

namespace {

constexpr int window_w = 360;
constexpr int window_h = 640;

// One app in its own window. The app ends itself now and then (the quit
// button): it is started again on the same data folder, as a user would.
class WindowedApp {
public:
    WindowedApp(content::ContentPack& pack, const std::string& data_dir) : pack_(pack), data_dir_(data_dir) {
        // Smaller than the screen: the scaled, filtered drawing is the one tried.
        platform::sdl::WindowOptions wo(content::screen_width, content::screen_height);
        wo.width = window_w;
        wo.height = window_h;
        wo.vsync = false;
        std::string error;
        opened_ = window_.open(wo, error);
        EXPECT_TRUE(opened_) << error;
        if (!opened_) return;
        renderer_ = std::make_unique<platform::sdl::SdlRenderer>(window_.renderer(), app::drawing_assets(pack),
                                                                 content::screen_width, content::screen_height);
        start();
    }

    bool opened() const { return opened_; }
    app::App& app() { return *app_; }
    platform::sdl::SdlRenderer& renderer() { return *renderer_; }

    // One frame; `whole` draws and presents it whatever changed.
    bool frame(const platform::InputEvent* input, bool whole) {
        if (input) app_->queue_input(*input);
        if (whole) app_->scene().force_redraw();
        app_->frame(true);
        const bool presented = renderer_->take_activity().presented;
        if (!whole && ahead_.update(app_->scene(), app_->state(), app_->catalogue(), pack_))
            renderer_->decode_ahead(ahead_.images());
        if (app_->quit_requested()) start();
        return presented;
    }

    bool read(std::vector<std::uint8_t>& rgba) {
        int w = 0, h = 0;
        return renderer_->read_window(rgba, w, h) && w == window_w && h == window_h;
    }

private:
    void start() {
        app_.reset();
        system_ = std::make_unique<platform::headless::HeadlessSystem>();
        app_ = std::make_unique<app::App>(pack_, data_dir_ + "/data.ini", *renderer_, sound_, *system_);
        app_->start();
    }

    content::ContentPack& pack_;
    std::string data_dir_;
    platform::sdl::SdlWindow window_;
    bool opened_ = false;
    std::unique_ptr<platform::sdl::SdlRenderer> renderer_;
    platform::headless::HeadlessSound sound_;
    std::unique_ptr<platform::headless::HeadlessSystem> system_;
    std::unique_ptr<app::App> app_;
    app::ImagesAhead ahead_;
};

// The first pixel where two pictures differ, or -1.
long first_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        if (std::memcmp(&a[i], &b[i], 3) != 0) return static_cast<long>(i / 4);
    }
    return -1;
}

// What a run went through, so that the test shows it tried what matters:
// pages scrolled by a drag, the English page, the intro, the tour.
struct Coverage {
    int scrolled = 0, english = 0, intro = 0, tour = 0;

    void note(const scene::Scene& scene, const content::Catalogue& catalogue) {
        if (scene.screen() == content::screen::intro) ++intro;
        if (scene.exists("tool_tip_pointer")) ++tour;
        for (const std::string& first : catalogue.multi_part_first_parts()) {
            const scene::Element* e = scene.find(first);
            if (e && e->y != 0 && e->speed == 0) ++scrolled;
        }
        for (const content::HadithRecord& r : catalogue.all()) english += scene.exists(r.english_parts.front());
    }
};

TEST(PresentedPicture, EqualsAWholeRedrawAfterEveryFrameOfARandomRun) {
    if (!e2e::demo_pack_built()) GTEST_SKIP() << "no demo pack at " << HADITH_DEMO_CONTENT;
    const e2e::OffscreenSdl sdl;
    ASSERT_TRUE(sdl.started()) << sdl.error();
    {
        content::ContentPack pack(HADITH_DEMO_CONTENT);
        const content::Catalogue catalogue;
        // Two seeds that each scroll pages, show the English page, the intro
        // and the tour within their frames.
        for (const std::uint64_t seed : {2, 4}) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            testing_support::TempDir lazy_dir, whole_dir;
            WindowedApp lazy(pack, lazy_dir.path()), whole(pack, whole_dir.path());
            ASSERT_TRUE(lazy.opened() && whole.opened());
            e2e::SoakMirror mirror(seed);
            constexpr long frames = 3000;
            long frame = 0, presented = 0, failures = 0;
            std::vector<std::uint8_t> shown, redrawn;
            Coverage seen;
            while (frame < frames && failures == 0) {
                mirror.next_action([&](const platform::InputEvent* input) {
                    if (frame >= frames || failures > 0) return;
                    ++frame;
                    const bool changed = lazy.frame(input, false);
                    whole.frame(input, true);
                    seen.note(lazy.app().scene(), catalogue);
                    presented += changed;
                    // A window that presented nothing still shows what it showed.
                    if ((changed || shown.empty()) && !lazy.read(shown)) ++failures;
                    if (!whole.read(redrawn)) ++failures;
                    const long at = first_difference(shown, redrawn);
                    if (at >= 0) {
                        ADD_FAILURE() << "after frame " << frame << " (screen " << lazy.app().scene().screen()
                                      << ", hadith " << lazy.app().state().hadith << ") the window differs at x "
                                      << at % window_w << ", y " << at / window_w;
                        ++failures;
                    }
                });
            }
            EXPECT_EQ(failures, 0);
            EXPECT_GT(presented, 100);
            EXPECT_LT(presented, frame / 2) << presented << " of " << frame << " frames presented";
            EXPECT_TRUE(seen.scrolled > 0 && seen.english > 0 && seen.intro > 0 && seen.tour > 0)
                << seen.scrolled << " scrolled, " << seen.english << " English, " << seen.intro << " intro, "
                << seen.tour << " tour frames";
        }
    }
}

}  // namespace
