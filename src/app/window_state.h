// The desktop window's size, place and full-screen state between runs, kept
// in their own small file in the data folder beside data.ini: its text, its
// checks, and the file read at the start and written when the window changes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/window_place.h"

namespace app {

constexpr const char* window_state_file = "window.ini";
// The app writes about a hundred bytes; a larger file is no window state.
constexpr std::size_t window_state_size_cap = 4096;
// A window side, from the command line or the file.
constexpr int min_window_side = 64;
constexpr int max_window_side = 16384;
// The desktop's coordinates stay within 16 bits.
constexpr int max_window_offset = 32767;

// Reads the file's text: false with what is wrong ("line 3: ...") in `error`.
bool parse_window_state(const std::string& text, platform::WindowPlace& out, std::string& error);
std::string window_state_text(const platform::WindowPlace& place);

class WindowStateFile {
public:
    explicit WindowStateFile(std::string path) : path_(std::move(path)) {}

    // The place saved by an earlier run. Nothing for a missing file; for one
    // that is unusable also nothing, with `problem` naming the file and what
    // is wrong with it. Something other than a file in its place (a folder,
    // say) is never written over.
    std::optional<platform::WindowPlace> load(std::string& problem);
    // The place the window opened as: what is saved is compared with it, so
    // that a window the user left as it opened writes nothing.
    void opened_as(const platform::WindowPlace& place) { known_ = place; }
    // Writes the place when it differs from the last one known; a failure is
    // told once, in `problem`.
    void save(const platform::WindowPlace& place, std::string& problem);
    bool differs(const platform::WindowPlace& place) const { return writable_ && place != known_; }

    const std::string& path() const { return path_; }

private:
    std::string path_;
    platform::WindowPlace known_;
    bool writable_ = true;
    bool failure_told_ = false;
};

}  // namespace app
