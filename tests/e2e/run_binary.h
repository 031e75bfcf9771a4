// Runs a program with extra environment variables, without a shell, and
// collects its exit code and what it wrote to stderr.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exit_code = -1;  // -1 when it did not end by itself
    std::string out;
    std::string err;
};

// `env` entries override or (with an empty value) remove variables.
// `while_running`, when given, is called with the process id every few
// milliseconds while the program runs (to send it a signal, say).
RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& scratch_dir,
                      int timeout_seconds = 60, const std::function<void(int pid)>& while_running = {});

// The lines of a text, without empty ones.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace e2e
