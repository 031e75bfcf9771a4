// Composition: in a window of the size the app opens by default (scaled, not
// 1:1), on the renderer SDL_RENDER_DRIVER names, the same frames drawn two
// ways: composed at the logical size and scaled once per present (the canvas),
// and every image scaled as it is drawn into the window's pixels. Each frame
// is drawn whole and presented; the two take turns, round by round, and the
// median of the rounds' per-frame times is printed for each.
// Usage: compose_bench --content DIR [--rounds N]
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
#include "content/content_pack.h"
#include "figures.h"
#include "platform/headless/headless_sound.h"
#include "platform/headless/headless_system.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "scenarios.h"
#include "sdl_libraries.h"
#include "support/app_harness.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// One app drawing through its own renderer into the shared window.
struct Drawer {
    Drawer(content::ContentPack& pack, SDL_Renderer* sdl, platform::sdl::Composition composition)
        : renderer(sdl, app::drawing_assets(pack), content::screen_width, content::screen_height, composition),
          app(pack, dir.file("data.ini"), renderer, sound, system),
          driver(app, true, true) {
        app.start();
    }
    testing_support::TempDir dir;
    platform::sdl::SdlRenderer renderer;
    platform::headless::HeadlessSound sound;
    platform::headless::HeadlessSystem system;
    app::App app;
    bench::Driver driver;
};

double run_cycle(Drawer& d, const bench::Scenario& sc) {
    const auto t0 = Clock::now();
    for (int i = 0; i < sc.cycle; ++i) {
        sc.step(d.driver, i);
        d.driver.frame();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / sc.cycle;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content_dir;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--content") == 0) content_dir = argv[i + 1];
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    std::error_code ec;
    if (content_dir.empty() || !std::filesystem::is_directory(content_dir, ec)) {
        std::printf("Composition: no generated content pack (give --content DIR); not measured\n");
        return 0;
    }
    const bench::SdlLibraries sdl(false);
    if (!sdl.started()) {
        std::printf("Composition: no display (%s); not measured\n", sdl.error().c_str());
        return 0;
    }
    int status = 0;
    {
        content::ContentPack pack(content_dir);
        platform::sdl::WindowOptions wo(content::screen_width, content::screen_height);
        wo.fit_display = true;
        wo.vsync = false;
        platform::sdl::SdlWindow window;
        std::string error;
        if (!window.open(wo, error)) {
            std::printf("Composition: %s; not measured\n", error.c_str());
            status = 1;
        } else {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(window.renderer(), &info);
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(window.renderer(), &w, &h);
            std::printf("Composition, renderer %s, window %dx%d (scale %.3f), median of %d alternating rounds:\n",
                        info.name, w, h, std::min(w / 720.0, h / 1280.0), rounds);
            for (const bench::Scenario& sc : bench::scenarios()) {
                Drawer canvas(pack, window.renderer(), platform::sdl::Composition::canvas);
                Drawer direct(pack, window.renderer(), platform::sdl::Composition::window_pixels);
                if (!sc.enter(canvas.driver) || !sc.enter(direct.driver)) {
                    bench::print_info("compose " + sc.name, "not measured: state not reached");
                    continue;
                }
                run_cycle(canvas, sc);
                run_cycle(direct, sc);
                std::vector<double> a, b;
                for (int r = 0; r < rounds; ++r) {
                    if (r % 2 == 0) {
                        a.push_back(run_cycle(canvas, sc));
                        b.push_back(run_cycle(direct, sc));
                    } else {
                        b.push_back(run_cycle(direct, sc));
                        a.push_back(run_cycle(canvas, sc));
                    }
                }
                bench::print_info("compose " + sc.name + " canvas / window pixels",
                                  bench::format("%.2f ms / %.2f ms a frame", median(a), median(b)));
            }
        }
    }
    return status;
}
