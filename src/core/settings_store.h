// The settings file data.ini: loop, tour and favourites between runs.
// Every operation opens the file, reads or writes, and closes it again.
// A write is atomic: a temporary file beside it, flushed and synced, is
// renamed over the old one, so a crash or a full disk never leaves a broken file.
// A save holds a lock on "<file>.lock" beside it while it reads and rewrites
// the file, so that two copies of the app on one folder keep each other's changes.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "core/app_state.h"

namespace core {

// A file larger than this was not written by the app and reads as corrupt.
constexpr std::size_t settings_size_cap = 64 * 1024;

// How long a save tries for the lock before it saves without it: well within
// one frame, since every save runs on the frame loop.
constexpr std::chrono::milliseconds settings_lock_wait{8};

// One key the store writes, with its value.
struct SettingsValue {
    std::string section;
    std::string key;
    int value = 0;
};

// What of a settings file's text can be read: the lines before the first
// fault (a NUL byte, a section header without `]`, or the cap cutting the
// file), and that fault, said for a message ("line 3 holds a NUL byte");
// the whole text and no fault when it is all usable.
struct UsableSettings {
    std::string text;
    std::string fault;
};
UsableSettings usable_settings_text(const std::string& text);

// The store's text half, without any file: the store uses these, and so do
// the fuzz target and the tests of odd file contents.
//
// Reads `text` as a load does: `loop` and `tool_tip` (unless favourites_only),
// then fav1..fav42, each one its default when missing or not a whole number
// in int range; a flag is on only where the file holds 1. Of text with a
// fault only the part before it is read (usable_settings_text), and the
// result is false.
bool read_settings_text(const std::string& text, AppState& state, bool favourites_only = false);
// The file's new text: the usable part of `old_text` with `values` written
// in, in their order, every other key of that part kept.
std::string write_settings_text(const std::string& old_text, const std::vector<SettingsValue>& values);
// A save made from `base` that gave `ours`, redone on `fresh`, the text
// stored since by another copy of the app: the settings `ours` changed over
// `base` written into `fresh`, every other value of `fresh` kept. `ours`
// itself when `fresh` is `base` (nobody saved in between) or holds no
// usable settings (nothing to keep).
std::string merge_settings_text(const std::string& base, const std::string& ours, const std::string& fresh);

// How the store's messages name the file and the copy of a damaged one
// ("<file>.bad" beside it): empty names the paths themselves. A platform that
// keeps the file elsewhere (the browser's storage) names where it keeps them.
struct SettingsNames {
    std::string file;
    std::string kept;
};

class SettingsStore {
public:
    explicit SettingsStore(std::string path, std::chrono::milliseconds lock_wait = settings_lock_wait,
                           SettingsNames names = {});

    // settings/loop (0), settings/tool_tip (1), then favourites/fav1..fav42 (0).
    // A damaged file gives what comes before its fault, said once on stderr;
    // the first save then keeps it whole as "<file>.bad". A file that is
    // there but cannot be read (a folder, a FIFO, no permission) is said
    // once, and never written over: every save of this store fails.
    void load_all(AppState& state) const;
    // favourites/fav1..fav42 only, replacing the flags in memory.
    void reload_favourites(AppState& state) const;
    // Each save reads the file as it is now, writes only its own keys and
    // keeps every other stored value, so what another copy of the app saved
    // in the meantime stays. They return false when the file could not be
    // written; the old file stays, and the first such failure is told once on
    // stderr. A lock that cannot be had within the wait is told once too, and
    // the save goes ahead without it.
    //
    // Writes the flag of `hadith` from `state` (none when it is no hadith
    // number) and keeps the file's other flags, which `state` takes on too,
    // so that it shows what other copies marked. The file always gets all 42
    // keys. A file that is missing, empty or not usable settings text has no
    // flags to keep: then all 42 are written from `state`. A file that cannot
    // be read is never written over.
    bool save_favourite(AppState& state, int hadith);
    bool save_loop(bool loop);
    bool save_tour_done();

    const std::string& path() const { return path_; }

private:
    // Under the lock: `values_for` picks the keys to write from the file's text.
    template <typename ValuesFor>
    bool save(ValuesFor values_for);
    void report_failure(const std::string& reason);
    void report_unlocked(const std::string& reason);

    std::string path_;
    std::string lock_path_;
    // What the messages call the file and its damaged copy.
    std::string shown_;
    std::string kept_shown_;
    std::chrono::milliseconds lock_wait_;
    mutable bool failure_reported_ = false;
    // Set by a load that found the file there and could not read it.
    mutable bool unreadable_ = false;
    bool unlocked_reported_ = false;
};

}  // namespace core
