// Running the app's binary from a benchmark, and reading its frame log.
#include "app_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

// Spawns a program with its standard output on a pipe, drains the pipe, and only then reaps the
// child for its exit status and peak memory. Separately, parses a frame log into rows keyed by
// frame number; the two functions share no state.
extern char** environ;

namespace bench {

std::map<long, Row> read_log(const std::string& path) {
    std::map<long, Row> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Row r;
        int caught = 0;
        // All ten columns must parse, so a line cut short is skipped.
        if (s >> r.frame >> r.start >> r.step >> r.draw >> r.present >> r.ahead >> r.in_frame >> r.uploaded >> caught >>
            r.cpu) {
            r.caught_up = caught != 0;
            // A repeated frame number overwrites the earlier row.
            rows[r.frame] = r;
        }
    }
    return rows;
}

Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
            const std::function<void(pid_t)>& watch) {
    Outcome o;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& e : extra_env) env.push_back(e);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Pointers are taken only once env is complete, since growing it could move the strings.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return o;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on descriptor 1 does not inherit close-on-exec, so it alone survives into the
    // program.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end, read would never report end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return o;
    }
    char buf[512];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, 20);
        // Also runs after each chunk of output; the child is not yet reaped, so its pid cannot be
        // reused.
        if (watch) watch(pid);
        if (ready == 0) continue;
        if (ready < 0 && errno == EINTR) continue;
        const ssize_t n = ready > 0 ? read(fds[0], buf, sizeof buf) : -1;
        if (n <= 0) break;
        o.out.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    // Death by signal 9 gives 137.
    o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.peak_rss_kb = usage.ru_maxrss;
    return o;
}

}  // namespace bench
