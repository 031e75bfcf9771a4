// The settings file data.ini: loop, tour and favourites between runs.
// Every operation opens the file, reads or writes, and closes it again.
// A write is atomic: a temporary file beside it, flushed and synced, is
// renamed over the old one, so a crash or a full disk never leaves a broken file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/app_state.h"

namespace core {

// A file larger than this was not written by the app and reads as corrupt.
constexpr std::size_t settings_size_cap = 64 * 1024;

// One key the store writes, with its value.
struct SettingsValue {
    std::string section;
    std::string key;
    int value = 0;
};

// The store's text half, without any file: the store uses these, and so do
// the fuzz target and the tests of odd file contents.
//
// Reads `text` as a load does: `loop` and `tool_tip` (unless favourites_only),
// then fav1..fav42, each one its default when missing or not a whole number
// in int range; a flag is on only where the file holds 1. Text that is not usable settings text (over the size cap, a
// NUL byte, a section header without `]`) reads as no file at all: every value
// its default, and the result is false.
bool read_settings_text(const std::string& text, AppState& state, bool favourites_only = false);
// The file's new text: `old_text` with `values` written in, in their order,
// every other stored key kept. Unusable old text is replaced as a whole.
std::string write_settings_text(const std::string& old_text, const std::vector<SettingsValue>& values);

class SettingsStore {
public:
    explicit SettingsStore(std::string path);

    // settings/loop (0), settings/tool_tip (1), then favourites/fav1..fav42 (0).
    void load_all(AppState& state) const;
    // favourites/fav1..fav42 only, replacing the flags in memory.
    void reload_favourites(AppState& state) const;
    // Each save writes only its own keys and keeps every other stored value.
    // They return false when the file could not be written; the old file stays,
    // and the first such failure is told once on stderr.
    bool save_favourites(const AppState& state);
    bool save_loop(bool loop);
    bool save_tour_done();

    const std::string& path() const { return path_; }

private:
    bool save(const std::vector<SettingsValue>& values);
    void report_failure(const std::string& reason);

    std::string path_;
    bool failure_reported_ = false;
};

}  // namespace core
