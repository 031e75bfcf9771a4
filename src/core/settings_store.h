// The settings file data.ini: loop, tour and favourites between runs.
// Every operation opens the file, reads or writes, and closes it again.
// A write is atomic: a temporary file beside it, flushed and synced, is
// renamed over the old one, so a crash or a full disk never leaves a broken file.
#pragma once

#include <string>

#include "core/app_state.h"

namespace core {

class SettingsStore {
public:
    explicit SettingsStore(std::string path);

    // settings/loop (0), settings/tool_tip (1), then favourites/fav1..fav42 (0).
    void load_all(AppState& state) const;
    // favourites/fav1..fav42 only, replacing the flags in memory.
    void reload_favourites(AppState& state) const;
    // Each save writes only its own keys and keeps every other stored value.
    // They return false when the file could not be written; the old file stays.
    bool save_favourites(const AppState& state);
    bool save_loop(int loop);
    bool save_tour_done();

    const std::string& path() const { return path_; }

private:
    std::string path_;
    bool failure_reported_ = false;
};

}  // namespace core
