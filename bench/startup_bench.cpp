// Start-up: runs two programs in turn, A B A B ..., and times each from its
// start to its first presented frame (marked by the preloaded first_present_mark
// library) and to its exit. Prints the medians and the median of the pairwise
// ratios A / B. Usage: startup_bench RUNS MARK_LIBRARY -- A [ARGS...] -- B [ARGS...]
#include <fcntl.h>
#include <poll.h>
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

using Clock = std::chrono::steady_clock;

constexpr int mark_fd = 3;

struct Run {
    double to_present = -1;  // seconds; -1 when no frame was presented
    double to_exit = 0;
    int status = 0;
    long peak_kb = 0;
};

// The environment of the parent, with the mark library preloaded and told
// where to write.
std::vector<std::string> child_environment(const std::string& mark_library) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "HADITH_BENCH_PRESENT_FD=", 24) != 0)
            env.emplace_back(*e);
    }
    env.push_back("LD_PRELOAD=" + mark_library);
    env.push_back("HADITH_BENCH_PRESENT_FD=" + std::to_string(mark_fd));
    return env;
}

// Starts the program without a shell, its output sent to /dev/null and the
// mark pipe on fd 3, and waits for it.
Run run_once(const std::vector<char*>& argv, std::vector<char*>& envp) {
    Run r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        r.status = -1;
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], mark_fd);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        r.status = -1;
        return r;
    }
    // The mark, or end of file when the program exits (or closes it) without one.
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) r.to_present = std::chrono::duration<double>(Clock::now() - start).count();
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    r.to_exit = std::chrono::duration<double>(Clock::now() - start).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.peak_kb = usage.ru_maxrss;
    return r;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: startup_bench RUNS MARK_LIBRARY -- A [ARGS...] -- B [ARGS...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string mark_library = argv[2];
    std::vector<char*> a, b;
    std::vector<char*>* into = &a;
    for (int i = 4; i < argc; ++i) {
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
    std::vector<std::string> env = child_environment(mark_library);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // One warm-up of each fills the page cache.
    run_once(a, envp);
    run_once(b, envp);
    std::vector<double> pa, pb, ea, eb, ratio;
    long peak_a = 0, peak_b = 0;
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        const Run ra = run_once(a, envp);
        const Run rb = run_once(b, envp);
        if (ra.status != 0 || rb.status != 0 || ra.to_present < 0 || rb.to_present < 0) {
            ++failures;
            continue;
        }
        pa.push_back(ra.to_present);
        pb.push_back(rb.to_present);
        ea.push_back(ra.to_exit);
        eb.push_back(rb.to_exit);
        ratio.push_back(ra.to_present / rb.to_present);
        peak_a = std::max(peak_a, ra.peak_kb);
        peak_b = std::max(peak_b, rb.peak_kb);
    }
    std::printf("Start-up, process start to the first menu frame presented (%d alternating pairs, medians):\n",
                runs);
    bench::print_info("app to first frame / to exit",
                      bench::format("%.1f ms / %.1f ms", median(pa) * 1e3, median(ea) * 1e3) +
                          bench::format(", peak RSS %.1f MiB", peak_a / 1024.0));
    bench::print_info("baseline to first frame / to exit",
                      bench::format("%.1f ms / %.1f ms", median(pb) * 1e3, median(eb) * 1e3) +
                          bench::format(", peak RSS %.1f MiB", peak_b / 1024.0));
    const double r = median(ratio);
    bench::print_figure("start-up ratio app / baseline", bench::format("%.2f", r), "<= 1.5", r <= 1.5,
                        !ratio.empty());
    if (failures) std::printf("  (%d pairs failed: a non-zero exit or no frame presented; left out)\n", failures);
    return 0;
}
