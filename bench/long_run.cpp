// Memory over a long run: the soak's random touches, swipes, drags and back
// keys played into the app on its SDL backends (the renderer SDL_RENDER_DRIVER
// names, in a small window; SDL_mixer on the audio driver there is) until
// DRAWN frames have been drawn. After a warm-up of a tenth of them the
// process's RSS and open files are read every 500 frames; RSS rises and falls
// with what the screen holds, so the growth is the highest RSS of the second
// half of the run over the highest of the first half, and likewise the files.
// Usage: long_run --content DIR [--drawn N] [--seed S]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/prefetch.h"
#include "app/sdl/sdl_app.h"
#include "content/content_pack.h"
#include "content/rules.h"
#include "e2e/soak_mirror.h"
#include "figures.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/sdl_window.h"
#include "sdl_libraries.h"
#include "support/app_harness.h"

namespace {

double rss_mib() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

long open_files() {
    long n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content;
    long drawn_target = 100000;
    std::uint64_t seed = 7;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--content") == 0) content = argv[i + 1];
        if (std::strcmp(argv[i], "--drawn") == 0) drawn_target = std::max(10L, std::atol(argv[i + 1]));
        if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
    }
    std::error_code ec;
    if (content.empty() || !std::filesystem::is_directory(content, ec)) {
        std::printf("Long run: no generated content pack (give --content DIR); not measured\n");
        return 0;
    }
    const bench::SdlLibraries sdl(true);
    if (!sdl.started()) {
        std::printf("Long run: no display (%s); not measured\n", sdl.error().c_str());
        return 0;
    }
    const bool audible = sdl.audible();
    {
        content::ContentPack pack(content);
        platform::sdl::WindowOptions wo(content::screen_width, content::screen_height);
        // Small, to draw many frames in little time; scaled, as a desktop window is.
        wo.width = 360;
        wo.height = 640;
        wo.vsync = false;
        platform::sdl::SdlWindow window;
        std::string error;
        if (!window.open(wo, error)) {
            std::printf("Long run: %s; not measured\n", error.c_str());
            return 1;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(window.renderer(), &info);
        platform::sdl::SdlRenderer renderer(window.renderer(), app::drawing_assets(pack), wo.logical_width,
                                            wo.logical_height);
        platform::sdl::SdlSound sound([&pack](int id) { return pack.sound_path(id); }, audible);
        testing_support::TempDir data;
        std::unique_ptr<platform::sdl::SdlSystem> system;
        std::unique_ptr<app::App> app;
        app::ImagesAhead ahead;
        // The app ends itself now and then (its quit button) and starts again on the same folder.
        auto start = [&] {
            app.reset();
            system = std::make_unique<platform::sdl::SdlSystem>(false);
            app = std::make_unique<app::App>(pack, data.file("data.ini"), renderer, sound, *system);
            app->start();
        };
        start();
        e2e::SoakMirror mirror(seed);
        const long warm_up = drawn_target / 10;
        long frames = 0, drawn = 0;
        int restarts = 0;
        struct Sample {
            long drawn;
            double rss;
            long files;
        };
        std::vector<Sample> samples;
        while (drawn < drawn_target) {
            mirror.next_action([&](const platform::InputEvent* input) {
                // The window's own events are read now and then, and dropped.
                SDL_Event e;
                if (frames % 100 == 0) {
                    while (SDL_PollEvent(&e)) {
                    }
                }
                if (input) app->queue_input(*input);
                app->frame(true);
                ++frames;
                if (renderer.take_activity().presented) ++drawn;
                if (ahead.update(app->scene(), app->state(), app->catalogue(), pack)) renderer.decode_ahead(ahead.images());
                if (app->quit_requested()) {
                    start();
                    ++restarts;
                }
                if (drawn >= warm_up && frames % 500 == 0) samples.push_back({drawn, rss_mib(), open_files()});
            });
        }
        samples.push_back({drawn, rss_mib(), open_files()});
        const long middle = (warm_up + drawn) / 2;
        double rss_first = 0, rss_second = 0;
        long files_first = 0, files_second = 0;
        for (const Sample& x : samples) {
            double& rss = x.drawn < middle ? rss_first : rss_second;
            long& files = x.drawn < middle ? files_first : files_second;
            rss = std::max(rss, x.rss);
            files = std::max(files, x.files);
        }
        std::printf("Long run, renderer %s, %ld frames of random input, %ld drawn, %d restarts%s:\n", info.name, frames,
                    drawn, restarts, audible ? "" : ", no audio device");
        bench::print_info("RSS after the warm-up / highest, first half / second half / at the end",
                          bench::format("%.1f MiB / %.1f MiB / ", samples.front().rss, rss_first) +
                              bench::format("%.1f MiB / %.1f MiB", rss_second, samples.back().rss));
        const double growth = rss_second - rss_first;
        bench::print_figure("RSS growth after the warm-up (" + std::to_string(warm_up) + " drawn frames)",
                            bench::format("%.1f MiB", growth), "<= 2 MiB", growth <= 2);
        bench::print_figure("open files, most in the first half / second half",
                            std::to_string(files_first) + " / " + std::to_string(files_second) + bench::format(
                                " (%.0f at the end)", static_cast<double>(samples.back().files)),
                            "constant", files_second <= files_first);
    }
    return 0;
}
