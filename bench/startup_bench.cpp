// Start-up: runs two programs in turn, A B A B ..., each from its start to its
// exit, and prints the median wall time of each and the median of the pairwise
// ratios A / B. Usage: startup_bench RUNS -- A [ARGS...] -- B [ARGS...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "figures.h"

extern char** environ;

namespace {

struct Run {
    double seconds = 0;
    int status = 0;
    long peak_kb = 0;
};

// Starts the program without a shell, its output sent to /dev/null, and waits for it.
Run run_once(const std::vector<char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        r.status = -1;
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peak_kb = usage.ru_maxrss;
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: startup_bench RUNS -- A [ARGS...] -- B [ARGS...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<char*> a, b;
    std::vector<char*>* into = &a;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0 && into == &a) {
            into = &b;
            continue;
        }
        into->push_back(argv[i]);
    }
    if (a.empty() || b.empty()) {
        std::fprintf(stderr, "startup_bench: two commands needed\n");
        return 2;
    }
    a.push_back(nullptr);
    b.push_back(nullptr);

    // One warm-up of each fills the page cache.
    run_once(a);
    run_once(b);
    std::vector<double> ta, tb, ratio;
    long peak_a = 0, peak_b = 0;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        const Run ra = run_once(a);
        const Run rb = run_once(b);
        if (ra.status != 0 || rb.status != 0) ++failures;
        ta.push_back(ra.seconds);
        tb.push_back(rb.seconds);
        ratio.push_back(ra.seconds / rb.seconds);
        peak_a = std::max(peak_a, ra.peak_kb);
        peak_b = std::max(peak_b, rb.peak_kb);
    }
    const double r = median(ratio);
    std::printf("Start-up to the first menu frame, then exit (%d alternating runs each, medians):\n", runs);
    bench::print_info("app start-up", bench::format("%.1f ms (peak RSS %.1f MiB)", median(ta) * 1e3, peak_a / 1024.0));
    bench::print_info("bare-SDL baseline start-up",
                      bench::format("%.1f ms (peak RSS %.1f MiB)", median(tb) * 1e3, peak_b / 1024.0));
    bench::print_figure("start-up ratio app / baseline", bench::format("%.2f", r), "<= 1.5", r <= 1.5,
                        failures == 0);
    if (failures) std::printf("  (%d runs exited non-zero; the ratio is not counted)\n", failures);
    return 0;
}
