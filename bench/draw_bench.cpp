// Drawing: the app's frames drawn through its SDL renderer backend by SDL's
// software renderer on the offscreen video driver, against the bare-SDL
// baseline drawing the very same images, rectangles and text in the same
// order. The two run side by side in one process, in alternating rounds, and
// the median of the rounds' ratios is the figure.
// Usage: draw_bench --content DIR [--rounds N] [--shots DIR] [--state NAME]
// With --shots, the last frame of each state is written twice, app_NAME.png
// and baseline_NAME.png, to show that both draw the same picture.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/sdl/sdl_app.h"
#include "bare_sdl.h"
#include "content/content_pack.h"
#include "content/rules.h"
#include "figures.h"
#include "platform/headless/headless_renderer.h"
#include "platform/headless/headless_sound.h"
#include "platform/headless/headless_system.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "scenarios.h"
#include "sdl_libraries.h"
#include "support/app_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

bench::DrawOp to_draw_op(const platform::headless::DrawCall& c) {
    bench::DrawOp op;
    op.name = c.name;
    op.x = c.x;
    op.y = c.y;
    op.w = c.w;
    op.h = c.h;
    op.opacity = c.opacity;
    op.r = c.color.r;
    op.g = c.color.g;
    op.b = c.color.b;
    op.small_font = c.font == platform::Font::small;
    switch (c.type) {
    case platform::headless::DrawCall::Type::image: op.type = bench::DrawOp::Type::image; break;
    case platform::headless::DrawCall::Type::rect: op.type = bench::DrawOp::Type::rect; break;
    case platform::headless::DrawCall::Type::text: op.type = bench::DrawOp::Type::text; break;
    }
    return op;
}

// The headless renderer, also keeping the texture drops in their place among
// the draw calls. A frame's list holds the drops its input handlers asked for,
// its draw calls, then the drops made after drawing (elements removed, a
// screen left, the release points keeping what the screen shows); the scene
// drops nothing while it draws.
class RecordingRenderer : public platform::headless::HeadlessRenderer {
public:
    void end_frame() override {
        HeadlessRenderer::end_frame();
        bench::DrawList list;
        list.swap(drops_);
        for (const auto& c : last_frame()) list.push_back(to_draw_op(c));
        frames_.push_back(std::move(list));
    }
    // Called once the app's frame has returned: what was dropped since its
    // drawing belongs to the end of that frame.
    void frame_done() {
        if (frames_.empty()) return;
        frames_.back().insert(frames_.back().end(), drops_.begin(), drops_.end());
        drops_.clear();
    }
    void release_textures_except(const platform::DrawList& shown) override {
        HeadlessRenderer::release_textures_except(shown);
        bench::DrawOp op;
        op.type = bench::DrawOp::Type::release_unshown;
        for (const auto& c : shown.calls()) op.still_shown.push_back(to_draw_op(c));
        drops_.push_back(op);
    }
    void release_texture(const std::string& image) override {
        HeadlessRenderer::release_texture(image);
        bench::DrawOp op;
        op.type = bench::DrawOp::Type::release;
        op.name = image;
        drops_.push_back(op);
    }
    std::vector<bench::DrawList>& frames() { return frames_; }

private:
    bench::DrawList drops_;
    std::vector<bench::DrawList> frames_;
};

// A settings file that every app of the run starts from: the first-use tour on.
struct Settings {
    testing_support::TempDir dir;
    std::string path() const { return dir.file("data.ini"); }
};

// The lists of one cycle of the scenario, recorded on the headless renderer
// over the same content pack and the same input: the second cycle after the
// state is reached, as every cycle that is timed follows another.
bool record_cycle(content::ContentPack& pack, const bench::Scenario& sc, std::vector<bench::DrawList>& out) {
    Settings settings;
    RecordingRenderer renderer;
    platform::headless::HeadlessSound sound;
    platform::headless::HeadlessSystem system;
    app::App app(pack, settings.path(), renderer, sound, system);
    app.start();
    bench::Driver driver(app, true, true);
    if (!sc.enter(driver)) return false;
    for (int round = 0; round < 2; ++round) {
        renderer.frames().clear();
        for (int i = 0; i < sc.cycle; ++i) {
            sc.step(driver, i);
            driver.frame();
            renderer.frame_done();
            if (sc.check && !sc.check(driver, i)) return false;
        }
    }
    if (static_cast<int>(renderer.frames().size()) != sc.cycle) return false;
    out = std::move(renderer.frames());
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Result {
    bool measured = false;
    double app_ms = 0;
    double bare_ms = 0;
    double ratio = 0;
    // Images (re)loaded by the baseline in a cycle, as the app's drops make it.
    double image_loads_per_cycle = 0;
    // Textures the app held beyond the baseline's throughout, and the frames
    // after which that difference changed.
    long kept_from_before = 0;
    int count_mismatches = 0;
};

Result measure(content::ContentPack& pack, const std::string& content_dir, const bench::Scenario& sc, int rounds,
               const std::string& shots) {
    Result result;
    std::vector<bench::DrawList> lists;
    if (!record_cycle(pack, sc, lists)) return result;

    platform::sdl::WindowOptions wo(content::screen_width, content::screen_height);
    wo.vsync = false;
    platform::sdl::SdlWindow window;
    std::string error;
    if (!window.open(wo, error)) {
        std::fprintf(stderr, "draw_bench: %s\n", error.c_str());
        return result;
    }
    const platform::sdl::DrawingAssets assets = app::drawing_assets(pack);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(window.renderer(), &info) != 0 || std::strcmp(info.name, "software") != 0) {
        std::fprintf(stderr, "draw_bench: the app's renderer is '%s', not software\n", info.name ? info.name : "?");
        return result;
    }
    platform::sdl::SdlRenderer renderer(window.renderer(), assets, wo.logical_width, wo.logical_height);
    platform::headless::HeadlessSound sound;
    platform::headless::HeadlessSystem system;
    Settings settings;
    app::App app(pack, settings.path(), renderer, sound, system);
    app.start();
    bench::Driver driver(app, true, true);
    if (!sc.enter(driver)) return result;

    bench::BareSdlOptions bo;
    bo.content_dir = content_dir;
    bo.heading_pt = platform::sdl::SdlRenderer::heading_size;
    bo.small_pt = platform::sdl::SdlRenderer::small_size;
    bo.clear_r = platform::sdl::SdlRenderer::clear_color.r;
    bo.clear_g = platform::sdl::SdlRenderer::clear_color.g;
    bo.clear_b = platform::sdl::SdlRenderer::clear_color.b;
    bench::BareSdl bare(bo);
    if (!bare.ok()) return result;

    // Two cycles of each first, frame by frame. The first brings both caches
    // to where a cycle leaves them. In the second, the two must differ after
    // every frame by the same number of textures (those the app kept from
    // before the state, never drawn in it), or the baseline is not loading
    // and dropping what the app does when the app does.
    long offset = 0;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < sc.cycle; ++i) {
            sc.step(driver, i);
            driver.frame();
            bare.draw_frame(lists[static_cast<std::size_t>(i)]);
            const long diff = static_cast<long>(renderer.texture_count()) - static_cast<long>(bare.textures_held());
            if (round == 1 && i == 0) offset = diff;
            if (round == 1 && diff != offset) ++result.count_mismatches;
        }
    }
    result.kept_from_before = offset;
    const int loads_before = bare.image_loads();
    std::vector<double> app_s, bare_s, ratios;
    // Each round times one cycle of each; who goes first alternates, so that
    // whatever the first of a pair pays (or the second gains) falls on both.
    auto run_app = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < sc.cycle; ++i) {
            sc.step(driver, i);
            driver.frame();
        }
        return std::chrono::duration<double>(Clock::now() - t0).count() / sc.cycle;
    };
    auto run_bare = [&] {
        const auto t0 = Clock::now();
        for (int i = 0; i < sc.cycle; ++i) bare.draw_frame(lists[static_cast<std::size_t>(i)]);
        return std::chrono::duration<double>(Clock::now() - t0).count() / sc.cycle;
    };
    for (int r = 0; r < rounds; ++r) {
        double ta = 0, tb = 0;
        if (r % 2 == 0) {
            ta = run_app();
            tb = run_bare();
        } else {
            tb = run_bare();
            ta = run_app();
        }
        app_s.push_back(ta);
        bare_s.push_back(tb);
        ratios.push_back(ta / tb);
    }
    if (!shots.empty()) {
        // The app's screen as it is after the cycle's last frame, and the
        // baseline's drawing of that frame's list.
        std::string error;
        renderer.capture([&app] { app.scene().draw(); }, shots + "/app_" + sc.name + ".png", error);
        bare.draw_frame(lists.back());
        bare.save_png(shots + "/baseline_" + sc.name + ".png");
    }
    result.image_loads_per_cycle = double(bare.image_loads() - loads_before) / rounds;
    result.measured = true;
    result.app_ms = median(app_s) * 1e3;
    result.bare_ms = median(bare_s) * 1e3;
    result.ratio = median(ratios);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content_dir;
    int rounds = 7;
    std::string shots;
    std::string only;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--state") == 0) only = argv[i + 1];
        if (std::strcmp(argv[i], "--content") == 0) content_dir = argv[i + 1];
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--shots") == 0) shots = argv[i + 1];
    }
    std::error_code ec;
    if (content_dir.empty() || !std::filesystem::is_directory(content_dir, ec)) {
        std::printf("Drawing: no generated content pack (give --content DIR); not measured\n");
        return 0;
    }
    // The software renderer on the offscreen driver, as in scripted runs.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    const bench::SdlLibraries sdl(false);
    if (!sdl.started()) {
        std::fprintf(stderr, "draw_bench: SDL_Init: %s\n", sdl.error().c_str());
        return 1;
    }
    content::ContentPack pack(content_dir);

    std::printf("Drawing a frame, SDL software renderer, offscreen (median of %d alternating rounds of one cycle):\n",
                rounds);
    for (const bench::Scenario& sc : bench::scenarios()) {
        if (!only.empty() && sc.name != only) continue;
        const Result r = measure(pack, content_dir, sc, rounds, shots);
        if (!r.measured) {
            bench::print_figure("draw " + sc.name, "not measured: state not reached", "ratio <= 1.2", false, false);
            continue;
        }
        bench::print_info("draw " + sc.name + " app / baseline",
                          bench::format("%.3f ms / %.3f ms per frame", r.app_ms, r.bare_ms) +
                              bench::format(", %.0f image loads a cycle of %.0f frames", r.image_loads_per_cycle,
                                            sc.cycle));
        if (r.count_mismatches) {
            std::printf("  note: the app's textures held and the baseline's moved apart after %d of %d frames\n",
                        r.count_mismatches, sc.cycle);
        }
        if (r.kept_from_before > 0) {
            std::printf("  (the app holds %ld texture(s) more throughout, kept from entering the state, never drawn in it)\n",
                        r.kept_from_before);
        } else if (r.kept_from_before < 0) {
            // The app keeps what stays on the screen and drops the rest at the
            // release points, where the baseline replays the older drops.
            std::printf("  (the app holds %ld texture(s) fewer throughout than the baseline replaying its drops)\n",
                        -r.kept_from_before);
        }
        bench::print_figure("draw " + sc.name + " ratio", bench::format("%.2f", r.ratio), "<= 1.2", r.ratio <= 1.2);
    }
    return 0;
}
