// The settings file under writers killed at random moments, alone or two at once.
//
// After every kill data.ini must hold the file as it was before or after a
// save, whole; two writers on one file keep every last change of both.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/settings_store.h"

namespace {

using core::AppState;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<int> favourites(const AppState& s) { return {s.fav.begin() + 1, s.fav.end()}; }

// A folder for the test's files, in memory where the system has such a place:
// a kill leaves the page cache as it was, so a memory file system shows the same
// outcomes as a disk, only without the disk's sync time on every save.
class KillDir {
public:
    KillDir() {
        std::string pattern = (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm")
                                                                     : std::filesystem::temp_directory_path().string()) +
                              "/hadith-kill-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~KillDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    bool made() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A file with all 44 keys: `loop`, tool_tip 0 and no favourites.
bool save_all_keys(const std::string& path, int loop) {
    core::SettingsStore store(path);
    AppState none;
    return store.save_loop(loop) && store.save_tour_done() && store.save_favourite(none, 0);
}

// Runs the writer with `args`; -1 for an fd keeps the test's own.
pid_t spawn_writer(const std::vector<std::string>& args, int out_fd, int err_fd) {
    std::vector<char*> argv{const_cast<char*>(HADITH_SETTINGS_WRITER)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (out_fd >= 0) ::dup2(out_fd, STDOUT_FILENO);
        if (err_fd >= 0) ::dup2(err_fd, STDERR_FILENO);
        ::execv(HADITH_SETTINGS_WRITER, argv.data());
        ::_exit(127);
    }
    return child;
}

// Starts the flipping writer and returns once it is about to save.
pid_t start_writer(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = spawn_writer({path}, ready[1], -1);
    ::close(ready[1]);
    char byte = 0;
    const bool started = child > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!started && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

// What is wrong with `text` as a whole settings file with all 44 keys, or
// "" when nothing is; `s` gets its values.
std::string incomplete(const std::string& text, AppState& s) {
    if (text.empty()) return "empty file";
    if (!core::read_settings_text(text, s)) return "unusable file";
    std::vector<std::string> keys{"loop", "tool_tip"};
    for (int n = 1; n <= 42; ++n) keys.push_back("fav" + std::to_string(n));
    for (const std::string& key : keys) {
        if (text.find("\n" + key + " = ") == std::string::npos) return key + " lost";
    }
    return "";
}

// Whether `now` is `before` with fav1..favK flipped, for one K: the writer
// flips the flags in that order from fav1 on, one save each, so any other
// pattern is a lost or a torn save. Past fav42 it starts again at fav1, which
// flips them back: then the pattern is favK+1..fav42 flipped.
bool flipped_from_the_first(const std::vector<int>& before, const std::vector<int>& now) {
    int boundaries = 0;
    for (std::size_t i = 1; i < now.size(); ++i) {
        boundaries += (now[i] != before[i]) != (now[i - 1] != before[i - 1]);
    }
    return boundaries <= 1;
}

TEST(SettingsCrash, KilledWriterLeavesTheFileAsBeforeOrAfterASaveNeverAMix) {
#ifndef HADITH_SETTINGS_WRITER
    GTEST_SKIP() << "the settings writer is not built";
#else
    KillDir dir;
    ASSERT_TRUE(dir.made());
    const std::string path = dir.file("data.ini");
    // The settings section must survive every favourites save.
    ASSERT_TRUE(save_all_keys(path, 1));
    AppState start;
    ASSERT_TRUE(core::read_settings_text(read_file(path), start));
    std::vector<int> before = favourites(start);

    // Kill moments spread over a few saves, however fast this disk syncs.
    const auto t0 = std::chrono::steady_clock::now();
    {
        core::SettingsStore probe(dir.file("probe.ini"));
        AppState s;
        for (int i = 0; i < 5; ++i) probe.save_favourite(s, 1);
    }
    const auto save_time = (std::chrono::steady_clock::now() - t0) / 5;
    const auto max_delay = std::clamp<std::chrono::microseconds>(
        std::chrono::duration_cast<std::chrono::microseconds>(save_time * 3), std::chrono::microseconds(300),
        std::chrono::microseconds(3000));

    std::mt19937 random(20261223);
    std::uniform_int_distribution<long> delay(0, max_delay.count());
    int changed = 0;
    for (int kill = 0; kill < 1000; ++kill) {
        const pid_t writer = start_writer(path);
        ASSERT_GT(writer, 0) << "could not start " << HADITH_SETTINGS_WRITER;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself at kill " << kill;

        const std::string text = read_file(path);
        AppState s;
        ASSERT_EQ(incomplete(text, s), "") << "after kill " << kill << ":\n" << text;
        ASSERT_EQ(s.loop, 1) << "after kill " << kill;
        ASSERT_EQ(s.tool_tip, 0) << "after kill " << kill;
        const std::vector<int> got = favourites(s);
        ASSERT_TRUE(flipped_from_the_first(before, got)) << "a mix after kill " << kill << ":\n" << text;
        changed += got != before;
        before = got;
    }
    // Otherwise the kills never came while the writer was saving.
    EXPECT_GT(changed, 10);
#endif
}

// A save of a pair writer, read back from its log and from the kills. Key 0
// is loop, key N favN.
struct Save {
    int key, value;
    long long start, end;  // end: when it returned, or when its writer was killed
    bool done;
};

// What a read of the file found: loop, then fav1..fav42.
struct Read {
    std::vector<int> values;
    long long start, end;
};

struct PairLog {
    std::vector<Save> saves;
    std::vector<Read> loads;
};

// Lines: "L t0 t1 v0 .. v42", "B key v t", "E t" from the writer; "K t"
// added by the test once it was killed.
PairLog read_pair_log(const std::string& text) {
    PairLog log;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        std::istringstream line(text.substr(at, end - at));
        std::string what;
        line >> what;
        if (what == "L") {
            Read load{std::vector<int>(43), 0, 0};
            line >> load.start >> load.end;
            for (int& v : load.values) line >> v;
            log.loads.push_back(load);
        } else if (what == "B") {
            Save save{0, 0, 0, 0, false};
            line >> save.key >> save.value >> save.start;
            log.saves.push_back(save);
        } else if ((what == "E" || what == "K") && !log.saves.empty()) {
            line >> log.saves.back().end;
            log.saves.back().done = what == "E";
        }
    }
    return log;
}

// Why `read` cannot have come from the file as `saves` left it, or "". A
// value read must be one that a save began to write before the read ended,
// and that no finished save of the same key began writing over before the
// read began.
std::string stale(const std::vector<Save>& saves, const Read& read) {
    for (int key = 0; key <= 42; ++key) {
        long long latest = LLONG_MIN;
        for (const Save& s : saves) {
            if (s.key == key && s.done && s.end < read.start) latest = std::max(latest, s.start);
        }
        const int value = read.values[static_cast<std::size_t>(key)];
        const bool found = std::any_of(saves.begin(), saves.end(), [&](const Save& s) {
            return s.key == key && s.value == value && s.start < read.end && s.end >= latest;
        });
        if (!found) return (key == 0 ? std::string("loop") : "fav" + std::to_string(key)) + " = " + std::to_string(value);
    }
    return "";
}

Read values_of(const AppState& s, long long start, long long end) {
    Read read{{s.loop}, start, end};
    read.values.insert(read.values.end(), s.fav.begin() + 1, s.fav.end());
    return read;
}

long long clock_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The two writers of the pair test; whatever still runs is killed at the end.
class WriterPair {
public:
    WriterPair(const KillDir& dir, int steps) : dir_(dir), steps_(steps) {}
    ~WriterPair() {
        for (pid_t& pid : pids_) {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }
    std::string log_path(int slot) const { return dir_.file("log" + std::to_string(slot)); }
    std::string err_path(int slot) const { return dir_.file("err" + std::to_string(slot)); }
    bool running(int slot) const { return pids_[slot] > 0; }

    // Starts `slot` again, to carry on with the saves it has not begun yet.
    bool start(int slot) {
        const int begun = static_cast<int>(read_pair_log(read_file(log_path(slot))).saves.size());
        const int err = ::open(err_path(slot).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (err < 0) return false;
        pids_[slot] = spawn_writer({dir_.file("data.ini"), std::to_string(slot), std::to_string(++incarnations_),
                                    std::to_string(std::max(0, steps_ - begun)), log_path(slot)},
                                   -1, err);
        ::close(err);
        return pids_[slot] > 0;
    }
    void kill(int slot) {
        ::kill(pids_[slot], SIGKILL);
        ::waitpid(pids_[slot], nullptr, 0);
        pids_[slot] = -1;
        std::ofstream(log_path(slot), std::ios::app) << "K " << clock_now() << "\n";
    }
    // The exit status once `slot` has ended by itself, or -1 while it runs.
    int ended(int slot) {
        int status = 0;
        if (::waitpid(pids_[slot], &status, WNOHANG) != pids_[slot]) return -1;
        pids_[slot] = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    const KillDir& dir_;
    int steps_;
    int incarnations_ = 0;
    pid_t pids_[2] = {-1, -1};
};

TEST(SettingsSharing, TwoWritersKilledNowAndThenKeepEveryLastChangeOfBoth) {
#ifndef HADITH_SETTINGS_WRITER
    GTEST_SKIP() << "the settings writer is not built";
#else
    KillDir dir;
    ASSERT_TRUE(dir.made());
    const std::string path = dir.file("data.ini");
    ASSERT_TRUE(save_all_keys(path, 0));
    const int steps = 400, max_kills = 40;
    WriterPair pair(dir, steps);
    ASSERT_TRUE(pair.start(0));
    ASSERT_TRUE(pair.start(1));

    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delay_us(0, 2000), victim(0, 1);
    int kills = 0;
    std::vector<Read> reads;
    while (pair.running(0) || pair.running(1)) {
        // Between two kills the file is read as often as it can be: every
        // read must find a whole file, with values that saves left in it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(delay_us(random));
        do {
            const long long start = clock_now();
            const std::string text = read_file(path);
            AppState s;
            ASSERT_EQ(incomplete(text, s), "") << text;
            ASSERT_EQ(s.tool_tip, 0);
            reads.push_back(values_of(s, start, clock_now()));
        } while (std::chrono::steady_clock::now() < until);
        for (int slot : {0, 1}) {
            if (!pair.running(slot)) continue;
            const int status = pair.ended(slot);
            ASSERT_TRUE(status <= 0) << "writer " << slot << " ended with " << status << ":\n"
                                     << read_file(pair.err_path(slot));
        }
        const int slot = victim(random);
        if (kills < max_kills && pair.running(slot)) {
            pair.kill(slot);
            kills += 1;
            ASSERT_TRUE(pair.start(slot));
        }
    }
    AppState end;
    const std::string text = read_file(path);
    ASSERT_EQ(incomplete(text, end), "") << text;
    const long long now = clock_now();

    // Every key starts at 0.
    std::vector<Save> saves;
    for (int key = 0; key <= 42; ++key) saves.push_back({key, 0, 0, 0, true});
    for (int slot : {0, 1}) {
        const PairLog log = read_pair_log(read_file(pair.log_path(slot)));
        EXPECT_EQ(log.saves.size(), static_cast<std::size_t>(steps)) << "writer " << slot;
        saves.insert(saves.end(), log.saves.begin(), log.saves.end());
        // What a writer loaded at each start is a read of the file too.
        reads.insert(reads.end(), log.loads.begin(), log.loads.end());
        EXPECT_EQ(read_file(pair.err_path(slot)), "") << "writer " << slot << ": no save went without the lock or failed";
    }
    for (const Read& read : reads) {
        const std::string fault = stale(saves, read);
        ASSERT_EQ(fault, "") << "read at " << read.start;
    }
    // In the end the file holds the last change of each key.
    EXPECT_EQ(stale(saves, values_of(end, now, now)), "") << text;
    EXPECT_EQ(std::filesystem::file_size(dir.file("data.ini.lock")), 0u) << "the lock file holds no data";
    // Otherwise the writers ended before they could be killed.
    EXPECT_GE(kills, 10);
#endif
}

}  // namespace
