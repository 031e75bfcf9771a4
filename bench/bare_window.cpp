// The bare-SDL reference in a real window, the size the app opens by default,
// on the renderer SDL_RENDER_DRIVER names: SDL2, SDL2_image and SDL2_ttf only.
//   --idle SECONDS: draws the menu screen once and redraws only when the window
//     asks for it; prints its processor time over the last SECONDS - 1 seconds
//     as a share of one core, and its peak RSS.
//   --slides N --frame-log FILE: N swipes between two pages kept loaded, 80 px
//     a step at 60 steps a second, one line a step in the app's frame-log format.
// Usage: bare_window --content DIR (--idle SECONDS | --slides N --frame-log FILE)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bare_sdl.h"

namespace {

double now_ms() { return SDL_GetPerformanceCounter() * 1000.0 / SDL_GetPerformanceFrequency(); }

double cpu_ms() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long peak_rss_kb() {
    struct rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

bool redraw_asked(const SDL_Event& e) {
    return e.type == SDL_WINDOWEVENT &&
           (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
}

int idle(bench::BareSdl& bare, const std::string& content, double seconds) {
    const bench::DrawList menu = bench::layout_images(content, "menu");
    bare.draw_frame(menu);
    const double start = now_ms();
    double cpu0 = -1, t0 = 0;
    while (true) {
        const double now = now_ms();
        if (cpu0 < 0 && now - start >= 1000) {
            cpu0 = cpu_ms();
            t0 = now;
        }
        if (now - start >= seconds * 1000) break;
        SDL_Event e;
        const double until = cpu0 < 0 ? start + 1000 : start + seconds * 1000;
        if (!SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(until - now)))) continue;
        if (e.type == SDL_QUIT) break;
        if (redraw_asked(e)) bare.draw_frame(menu);
    }
    const double share = cpu0 < 0 ? 0 : 100.0 * (cpu_ms() - cpu0) / (now_ms() - t0);
    std::printf("cpu_percent %.3f peak_rss_kb %ld\n", share, peak_rss_kb());
    return 0;
}

// Two pages: one leaves to the left while the other comes in from the right,
// and back, as a swipe does; both stay loaded.
int slides(bench::BareSdl& bare, int count, const std::string& log_path) {
    std::FILE* log = std::fopen(log_path.c_str(), "w");
    if (!log) {
        std::fprintf(stderr, "bare_window: cannot write %s\n", log_path.c_str());
        return 1;
    }
    std::fprintf(log, "# frame start_ms step_ms draw_ms present_ms decoded_ahead decoded_in_frame uploaded caught_up cpu_ms\n");
    constexpr double step = 1000.0 / 60;
    constexpr int slide_steps = 9, rest_steps = 30;
    const double origin = now_ms();
    double next = origin;
    long frame = 0;
    auto page = [](const char* name, double x) {
        bench::DrawOp op;
        op.name = name;
        op.x = x;
        return op;
    };
    for (int s = 0; s < count; ++s) {
        const double dir = s % 2 ? 1 : -1;
        for (int i = 1; i <= slide_steps + rest_steps; ++i) {
            while (now_ms() < next) {
                SDL_Event e;
                SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(next - now_ms())));
            }
            next += step;
            ++frame;
            const double t = now_ms();
            const bool moving = i <= slide_steps;
            double present = -1, draw = 0;
            if (moving) {
                const double off = std::min(720.0, 80.0 * i);
                bench::DrawList list{page("hadith01_ar", dir * off), page("hadith02_ar", dir * off - dir * 720)};
                bare.draw_frame(list);
                present = now_ms();
                draw = present - t;
            }
            std::fprintf(log, "%ld %.3f %.3f %.3f %.3f 0 0 0 0 %.1f\n", frame, t - origin, 0.0, draw,
                         present < 0 ? -1.0 : present - origin, cpu_ms());
        }
    }
    std::fclose(log);
    std::printf("peak_rss_kb %ld\n", peak_rss_kb());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string content, log;
    double idle_seconds = 0;
    int slide_count = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--content") == 0) content = argv[i + 1];
        if (std::strcmp(argv[i], "--idle") == 0) idle_seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--slides") == 0) slide_count = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--frame-log") == 0) log = argv[i + 1];
    }
    if (content.empty() || (idle_seconds <= 0 && (slide_count <= 0 || log.empty()))) {
        std::fprintf(stderr, "usage: bare_window --content DIR (--idle SECONDS | --slides N --frame-log FILE)\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    int status = 1;
    {
        bench::BareSdlOptions o;
        o.content_dir = content;
        o.like_the_app = true;
        bench::BareSdl bare(o);
        if (!bare.ok()) {
            std::fprintf(stderr, "bare_window: no window: %s\n", SDL_GetError());
        } else {
            status = idle_seconds > 0 ? idle(bare, content, idle_seconds) : slides(bare, slide_count, log);
        }
    }
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return status;
}
