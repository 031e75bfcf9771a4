// A writer of the settings file for the crash and sharing tests, run as a process of its own.
//   settings_writer PATH
//       flips fav1..fav42 in turn, one save each, without end; writes one
//       byte to stdout once it is about to start
//   settings_writer PATH SLOT SEED STEPS LOG
//       one copy of the app of a pair on one file: flips its own favourites
//       (odd hadith for slot 0, even ones for slot 1) and loop, STEPS saves
//       in a random order, logging to LOG:
//         L t0 t1 v0 v1 .. v42   the load at its start: loop, then fav1..fav42
//         B key v t              a save about to start (key 0: loop; N: favN)
//         E t                    that save done
//       where t is the steady clock in nanoseconds. Exit status 3: a save
//       changed a value in memory it must keep; 4: a save failed.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "core/app_state.h"
#include "core/settings_store.h"

namespace {

long long clock_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int run_flipper(const char* path) {
    core::SettingsStore store(path);
    core::AppState state;
    store.load_all(state);
    if (::write(STDOUT_FILENO, "r", 1) != 1) return 1;
    for (;;) {
        for (int n = 1; n <= 42; ++n) {
            state.favourite(n) = 1 - state.favourite(n);
            if (!store.save_favourite(state, n)) return 1;
        }
    }
}

int run_one_of_a_pair(const char* path, int slot, long seed, int steps, const char* log_path) {
    const int log = ::open(log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (log < 0) return 1;
    // One write per line, so that a kill leaves whole lines.
    auto say = [log](const std::string& line) { return ::write(log, line.data(), line.size()) == ssize_t(line.size()); };

    // Another copy may hold the lock for a while on a busy machine; this test
    // is about what the lock keeps, so it waits rather than saving without it.
    core::SettingsStore store(path, std::chrono::seconds(2));
    core::AppState state;
    const long long load_start = clock_now();
    store.load_all(state);
    std::string line = "L " + std::to_string(load_start) + " " + std::to_string(clock_now()) + " " +
                       std::to_string(state.loop);
    for (int n = 1; n <= 42; ++n) line += " " + std::to_string(state.favourite(n));
    if (!say(line + "\n")) return 1;
    const core::AppState loaded = state;

    std::mt19937 random(static_cast<unsigned>(seed * 2 + slot));
    std::uniform_int_distribution<int> own_hadith(0, 20), pause_us(0, 200), one_in(0, 7);
    for (int step = 0; step < steps; ++step) {
        const bool loop = one_in(random) < 2;
        const int hadith = 1 + slot + 2 * own_hadith(random);
        // Each save flips what it writes, as a press on the control does.
        const int value = 1 - (loop ? state.loop : state.favourite(hadith));
        if (!say("B " + std::to_string(loop ? 0 : hadith) + " " + std::to_string(value) + " " +
                 std::to_string(clock_now()) + "\n")) {
            return 1;
        }
        bool saved;
        if (loop) {
            state.loop = value;
            saved = store.save_loop(value);
        } else {
            const core::AppState before = state;
            state.favourite(hadith) = value;
            saved = store.save_favourite(state, hadith);
            // Its own flags stay as it set them, and loop and tool_tip are not
            // taken from the file.
            for (int n = 1 + slot; n <= 42; n += 2) {
                if (state.favourite(n) != (n == hadith ? value : before.favourite(n))) return 3;
            }
            if (state.loop != before.loop || state.tool_tip != loaded.tool_tip) return 3;
        }
        if (!saved) return 4;
        if (!say("E " + std::to_string(clock_now()) + "\n")) return 1;
        if (one_in(random) == 0) std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    }
    ::close(log);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) return run_flipper(argv[1]);
    if (argc == 6) {
        return run_one_of_a_pair(argv[1], std::atoi(argv[2]) == 1 ? 1 : 0, std::atol(argv[3]), std::atoi(argv[4]),
                                 argv[5]);
    }
    std::fprintf(stderr, "usage: settings_writer PATH [SLOT SEED STEPS LOG]\n");
    return 2;
}
