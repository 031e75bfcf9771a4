/*
 * Starts a child process with posix_spawn, polls it until it ends or its time runs out, and hands
 * back its exit code and output. The child writes to two files in the scratch folder rather than
 * to pipes, so it cannot block on a full pipe while the parent only polls. Both files are read
 * after the child has been waited for.
 */
#include "e2e/run_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& scratch_dir,
                      int timeout_seconds, const std::function<void(int pid)>& while_running) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited entries that `env` also names are dropped here, so the loop below can add the
        // new value without leaving two entries of one name.
        if (!env.count(name)) env_text.push_back(entry);
    }
    for (const auto& [name, value] : env) {
        if (!value.empty()) env_text.push_back(name + "=" + value);
    }
    // These arrays point into the strings of `env_text` and `all`, so neither vector may change
    // between here and the spawn.
    std::vector<char*> envp, argv;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string out_path = scratch_dir + "/stdout.txt", err_path = scratch_dir + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    RunResult r;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        r.err = "cannot start " + program;
        return r;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // This blocking wait reaps the killed child before its files are read; `exit_code`
            // keeps its initial -1, which marks a timeout.
            waitpid(pid, &status, 0);
            r.out = slurp(out_path);
            r.err = slurp(err_path);
            return r;
        }
        if (while_running) while_running(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Death by a signal follows the shell's convention: SIGTERM, 15, gives 143.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    return r;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

}  // namespace e2e
