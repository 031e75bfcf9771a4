// The soak's command line: random runs for given seeds, frames or time, the
// fixed CI set, and the replay of a reproducer script.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "soak/ci_seeds.h"
#include "soak/soak.h"

namespace {

void usage() {
    std::cerr << "usage: soak [--seeds 1,2,5-9] [--frames N] [--seconds N] [--episode N] [--no-shrink]\n"
                 "            [--only a,b] [--skip a,b] [--shrink-seconds N]\n"
                 "       soak --ci          the fixed seeds run in CI\n"
                 "       soak --replay FILE replays a script as printed for a fault (with its data.ini)\n"
                 "       soak --list        the invariants\n";
}

// Takes digits only, so a sign, a space or a decimal point is refused. The cap of 18 digits keeps
// std::stoll from throwing, since the largest long long has 19. On false, out is left as it was.
bool parse_number(const std::string& s, long long& out) {
    if (s.empty() || s.size() > 18) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    out = std::stoll(s);
    return true;
}

// Empty items are dropped, so "a,,b" gives a and b, and "" or "," gives an empty list.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');) {
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

// Appends to out: "1,2,5-9" adds 1, 2, 5, 6, 7, 8 and 9. When a later item is bad, the seeds
// before it have already been added.
bool parse_seeds(const std::string& s, std::vector<std::uint64_t>& out) {
    for (const std::string& item : split(s)) {
        const auto dash = item.find('-');
        long long a = 0, b = 0;
        if (dash == std::string::npos) {
            if (!parse_number(item, a)) return false;
            out.push_back(static_cast<std::uint64_t>(a));
        } else {
            // Only the first dash splits the item. "-5" fails on its empty left half and "1-2-3"
            // on "2-3", which is not all digits. The limit on b - a bounds the list that one short
            // argument can ask for.
            if (!parse_number(item.substr(0, dash), a) || !parse_number(item.substr(dash + 1), b) || b < a ||
                b - a > 1000000)
                return false;
            for (long long v = a; v <= b; ++v) out.push_back(static_cast<std::uint64_t>(v));
        }
    }
    // Text with no items, such as ",", passes the loop untouched and is refused here.
    return !out.empty();
}

// A reproducer as `describe` prints it: the data.ini block in comments, then the script.
int replay(const std::string& path, const soak::SoakOptions& options) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string settings, line;
    bool in_settings = false;
    std::istringstream lines(text.str());
    while (std::getline(lines, line)) {
        if (line.rfind("# data.ini before the first event:", 0) == 0) {
            in_settings = true;
        } else if (in_settings && line.rfind("#   ", 0) == 0) {
            // Cuts just the four characters of the prefix, so any further indentation stays in the
            // setting. The first line without the prefix closes the block, and later comments are
            // not taken for settings.
            settings += line.substr(4) + "\n";
        } else {
            in_settings = false;
        }
    }
    soak::EventList events;
    std::string error;
    // The parser gets the whole text, settings comments included. A script it refuses ends with 2,
    // the same status as an unreadable file, which keeps 1 for a fault that was reproduced.
    if (!soak::parse_script(text.str(), events, error)) {
        std::cerr << path << ": " << error << "\n";
        return 2;
    }
    // Of the options, replay uses just the choice of invariants. The call builds a replayer from
    // the settings and the invariants, then runs the events through it.
    const auto failure = soak::replay_on_fresh_app(settings, soak::checked_invariants(options))(events, nullptr);
    if (!failure) {
        std::cout << "no invariant failed in " << events.size() << " commands\n";
        return 0;
    }
    std::cout << "FAULT at frame " << failure->frame << ": " << failure->invariant << ": " << failure->detail
              << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    soak::SoakOptions options;
    options.seeds = {1};
    std::string replay_path;
    bool ci = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps past the next argument only when it is a number. In "--frames x" the test fails,
        // no later branch matches and the final else prints the usage. "--frames 0" ends there
        // too, through the n > 0 test.
        auto value = [&](long long& out) {
            if (i + 1 >= argc || !parse_number(argv[i + 1], out)) return false;
            ++i;
            return true;
        };
        long long n = 0;
        if (arg == "--seeds" && i + 1 < argc) {
            // Drops the default seed 1, and also the seeds of an earlier --seeds, so the last one
            // given wins.
            options.seeds.clear();
            if (!parse_seeds(argv[++i], options.seeds)) return usage(), 2;
        } else if (arg == "--frames" && value(n) && n > 0) {
            options.frames_per_seed = n;
        } else if (arg == "--seconds" && value(n) && n > 0) {
            options.seconds = static_cast<double>(n);
        } else if (arg == "--episode" && value(n) && n > 0) {
            options.episode_frames = n;
        } else if (arg == "--shrink-seconds" && value(n)) {
            options.shrink_limits.max_time = std::chrono::seconds(n);
        } else if (arg == "--no-shrink") {
            options.shrink = false;
        } else if (arg == "--only" && i + 1 < argc) {
            // Names add up over repeated options: "--only a --only b" is the same as "--only a,b".
            for (const std::string& s : split(argv[++i])) options.only.insert(s);
        } else if (arg == "--skip" && i + 1 < argc) {
            for (const std::string& s : split(argv[++i])) options.skip.insert(s);
        } else if (arg == "--replay" && i + 1 < argc) {
            replay_path = argv[++i];
        } else if (arg == "--ci") {
            ci = true;
        } else if (arg == "--list") {
            for (const soak::Invariant& inv : soak::InvariantChecker::table())
                std::cout << inv.name << ": " << inv.what << "\n";
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    // Applied after the loop, so the CI seeds, frames and time limits win over the command line
    // wherever --ci stands in it. Names from --skip are kept and the pending invariants are added
    // to them.
    if (ci) {
        options.seeds = soak::ci_seeds();
        options.frames_per_seed = soak::ci_frames_per_seed;
        options.seconds = 0;
        for (const std::string& s : soak::ci_pending_invariants()) options.skip.insert(s);
        options.shrink_limits.max_time = std::chrono::seconds(60);
    }
    // Placed after the CI block so that --ci together with --replay also leaves out the pending
    // invariants.
    if (!replay_path.empty()) return replay(replay_path, options);
    std::cout << "checking: ";
    for (const std::string& s : soak::checked_invariants(options)) std::cout << s << " ";
    std::cout << "\n";
    const soak::SoakReport report = soak::run_soak(options, std::cout);
    return report.faults.empty() ? 0 : 1;
}
