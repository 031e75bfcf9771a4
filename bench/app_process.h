// The app's binary run from a benchmark: spawned without a shell, its exit
// and peak RSS, and the frame log it writes read back.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

// A line of the app's frame log (src/app/frame_log.h names the columns).
struct Row {
    long frame = 0;
    double start = 0, step = 0, draw = 0, present = -1;
    int ahead = 0, in_frame = 0, uploaded = 0;
    bool caught_up = false;
    double cpu = 0;
};

// The log's lines by frame number.
std::map<long, Row> read_log(const std::string& path);

struct Outcome {
    int exit_code = -1;
    long peak_rss_kb = 0;
    std::string out;
};

// Runs a program without a shell, with extra environment, its output kept;
// `watch`, when given, is called with its process id every 20 ms while it runs.
Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
            const std::function<void(pid_t)>& watch = {});

}  // namespace bench
