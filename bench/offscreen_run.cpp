// Memory of a scripted run on SDL's offscreen video driver, where no frame is
// shown: the same walk (every hadith opened from the list and closed again)
// played once and ROUNDS times, on each renderer, by this build and (with
// --before) an older one in turn; the growth a presented frame is what the
// longer run's peak RSS has over the shorter one's, shared out over the
// frames it presented beyond it.
// Usage: offscreen_run --content DIR --app BIN [--before BIN] [--rounds N]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app_process.h"
#include "content/catalogue.h"
#include "figures.h"
#include "support/app_harness.h"

namespace {

// Bounded memory: what a longer run adds is noise, far below the 60 to 160
// KiB a presented frame that an unbounded run on OpenGL added.
constexpr double growth_target_kib = 1;

// From the menu to the list, then each hadith opened, let slide in and
// closed, `rounds` times over.
std::string walk(int rounds) {
    std::string s = "tap @btn_start\nwait 30\n";
    for (int r = 0; r < rounds; ++r) {
        for (int n = 1; n <= content::hadith_count; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "btn_hadith%02d", n);
            s += "tap @" + std::string(name) + "\nwait 40\nback\nwait 20\n";
        }
    }
    return s + "quit\n";
}

double monotonic_s() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Measured {
    bool ok = false;
    double peak_mib = 0;
    long presented = 0;
    double seconds = 0;
};

Measured play(const std::string& app, const std::string& content, const std::string& renderer, int rounds,
              const std::string& dir) {
    std::filesystem::remove_all(dir);
    // A fresh data folder, as a test's run has: the first-use tour starts on
    // every opening it is cut short in, its captions made and dropped each time.
    std::filesystem::create_directories(dir + "/data");
    std::ofstream(dir + "/run.script") << walk(rounds);
    const std::string log = dir + "/frames.log";
    const double started = monotonic_s();
    const bench::Outcome o = bench::run({app, "--content", content, "--data-dir", dir + "/data", "--script",
                                         dir + "/run.script", "--shots", dir, "--frame-log", log},
                                        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                         "SDL_RENDER_DRIVER=" + renderer});
    Measured m;
    m.seconds = monotonic_s() - started;
    m.ok = o.exit_code == 0;
    m.peak_mib = static_cast<double>(o.peak_rss_kb) / 1024.0;
    for (const auto& [frame, row] : bench::read_log(log)) m.presented += row.present >= 0;
    return m;
}

struct Pair {
    Measured once, many;
    double growth_kib() const {
        const long more = many.presented - once.presented;
        return more > 0 ? (many.peak_mib - once.peak_mib) * 1024.0 / static_cast<double>(more) : 0;
    }
};

void report(const char* build, const Pair& p, int rounds, bool judged) {
    if (!p.once.ok || !p.many.ok) {
        std::printf("  %s: a run failed; not measured\n", build);
        return;
    }
    bench::print_info(std::string(build) + ": peak RSS, 1 round / " + std::to_string(rounds),
                      bench::format("%.1f MiB / %.1f MiB", p.once.peak_mib, p.many.peak_mib) +
                          bench::format(" (%.0f / %.0f presented frames)", static_cast<double>(p.once.presented),
                                        static_cast<double>(p.many.presented)));
    const std::string growth = bench::format("%.2f KiB", p.growth_kib());
    if (judged)
        bench::print_figure(std::string(build) + ": growth a presented frame", growth,
                            bench::format("<= %.0f KiB", growth_target_kib), p.growth_kib() <= growth_target_kib);
    else
        bench::print_info(std::string(build) + ": growth a presented frame", growth);
}

}  // namespace

int main(int argc, char** argv) {
    std::string content, app, before;
    int rounds = 8;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--content") == 0) content = argv[i + 1];
        if (std::strcmp(argv[i], "--app") == 0) app = argv[i + 1];
        if (std::strcmp(argv[i], "--before") == 0) before = argv[i + 1];
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(2, std::atoi(argv[i + 1]));
    }
    if (content.empty() || app.empty()) {
        std::fprintf(stderr, "usage: offscreen_run --content DIR --app BIN [--before BIN] [--rounds N]\n");
        return 2;
    }
    testing_support::TempDir scratch;
    std::printf("Offscreen scripted runs: the list's 42 openings and returns, 1 round and %d, peak RSS%s\n", rounds,
                before.empty() ? "" : "; before: the --before build, run by run in turn");
    for (const char* renderer : {"opengl", "software"}) {
        std::printf(" renderer %s\n", renderer);
        Pair after, older;
        // The two builds take turns, the one going first changing each time.
        for (int many = 0; many < 2; ++many) {
            const int r = many ? rounds : 1;
            auto run_after = [&] { (many ? after.many : after.once) = play(app, content, renderer, r, scratch.file("a")); };
            auto run_before = [&] {
                (many ? older.many : older.once) = play(before, content, renderer, r, scratch.file("b"));
            };
            if (before.empty()) {
                run_after();
            } else if (many) {
                run_before();
                run_after();
            } else {
                run_after();
                run_before();
            }
        }
        if (!before.empty()) report("before", older, rounds, false);
        report("this build", after, rounds, true);
        if (!before.empty() && after.many.ok && older.many.ok)
            bench::print_info("time of the longer run, this build / before",
                              bench::format("%.2f", after.many.seconds / older.many.seconds) +
                                  bench::format(" (%.1f s / %.1f s)", after.many.seconds, older.many.seconds));
    }
    return 0;
}
