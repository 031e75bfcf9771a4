// Crash safety of the settings file under a writer killed at random moments.
//
// After every kill data.ini must hold the old or the new favourites, whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// The two sets the writer alternates between: odd hadith, then even ones.
std::vector<int> flags(bool odd) {
    std::vector<int> f;
    for (int n = 1; n <= 42; ++n) f.push_back(n % 2 == (odd ? 1 : 0) ? 1 : 0);
    return f;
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

// Starts the writer and returns once it is about to save.
pid_t start_writer(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ready[1], STDOUT_FILENO);
        ::close(ready[0]);
        ::close(ready[1]);
        ::execl(HADITH_SETTINGS_WRITER, HADITH_SETTINGS_WRITER, path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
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

TEST(SettingsCrash, KilledWriterLeavesTheOldOrTheNewSetNeverAMix) {
#ifndef HADITH_SETTINGS_WRITER
    GTEST_SKIP() << "the settings writer is not built";
#else
    KillDir dir;
    ASSERT_TRUE(dir.made());
    const std::string path = dir.file("data.ini");
    {
        // The settings section must survive every favourites save.
        core::SettingsStore store(path);
        ASSERT_TRUE(store.save_loop(1));
        ASSERT_TRUE(store.save_tour_done());
        AppState odd;
        for (int n = 1; n <= 42; ++n) odd.favourite(n) = n % 2;
        ASSERT_TRUE(store.save_favourites(odd));
    }
    const std::vector<int> odd = flags(true), even = flags(false);

    // Kill moments spread over a few saves, however fast this disk syncs.
    const auto t0 = std::chrono::steady_clock::now();
    {
        core::SettingsStore probe(dir.file("probe.ini"));
        AppState s;
        for (int i = 0; i < 5; ++i) probe.save_favourites(s);
    }
    const auto save_time = (std::chrono::steady_clock::now() - t0) / 5;
    const auto max_delay = std::clamp<std::chrono::microseconds>(
        std::chrono::duration_cast<std::chrono::microseconds>(save_time * 3), std::chrono::microseconds(300),
        std::chrono::microseconds(3000));

    std::mt19937 random(20261223);
    std::uniform_int_distribution<long> delay(0, max_delay.count());
    int saw_odd = 0, saw_even = 0;
    for (int kill = 0; kill < 1000; ++kill) {
        const pid_t writer = start_writer(path);
        ASSERT_GT(writer, 0) << "could not start " << HADITH_SETTINGS_WRITER;
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself at kill " << kill;

        const std::string text = read_file(path);
        ASSERT_FALSE(text.empty()) << "empty file after kill " << kill;
        AppState s;
        ASSERT_TRUE(core::read_settings_text(text, s)) << "unusable file after kill " << kill << ":\n" << text;
        for (int n = 1; n <= 42; ++n) {
            ASSERT_NE(text.find("fav" + std::to_string(n) + " "), std::string::npos) << "fav" << n << " lost:\n" << text;
        }
        ASSERT_EQ(s.loop, 1) << "after kill " << kill;
        ASSERT_EQ(s.tool_tip, 0) << "after kill " << kill;
        const std::vector<int> got = favourites(s);
        ASSERT_TRUE(got == odd || got == even) << "a mix after kill " << kill << ":\n" << text;
        (got == odd ? saw_odd : saw_even) += 1;
    }
    // Otherwise the kills never came while the writer was saving.
    EXPECT_GT(saw_odd, 10);
    EXPECT_GT(saw_even, 10);
#endif
}

}  // namespace
