// The settings store on SimpleIni: checked loads, atomic saves under a lock.
//
// A load falls back to defaults for anything unusable; a save replaces
// data.ini whole or leaves it as it was.
#define SI_IMPLEMENTATION
#include "core/settings_store.h"

#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string_view>
#include <thread>

#include "base/number.h"
#include "base/regular_file.h"
#include "core/small_file.h"

namespace core {

namespace {

constexpr const char* settings_section = "settings";
constexpr const char* favourites_section = "favourites";

// Keys are matched exactly: the file's names are lower case by definition.
using Ini = CSimpleIniCaseA;

// SimpleIni never reports malformed text, so the cases where it silently
// drops or misfiles keys are found here: a NUL byte ends its parsing, and
// after a header with no `]` on its line the following keys land in a wrongly
// named section. Only the lines before such a fault are handed to it.
UsableSettings usable_part(const std::string& text) {
    UsableSettings out;
    const bool over_cap = text.size() > settings_size_cap;
    const std::size_t size = std::min(text.size(), settings_size_cap);
    std::size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int line = 1;
    while (at < size) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos || end > size) end = size;
        const std::string_view content(text.data() + at, end - at);
        // A line the cap cuts is not read: its value may be cut short.
        if (over_cap && end == size) break;
        if (content.find('\0') != std::string_view::npos) {
            out.fault = "line " + std::to_string(line) + " holds a NUL byte";
            break;
        }
        const std::size_t first = content.find_first_not_of(" \t");
        // A header needs its `]` on the same line; what follows it on that
        // line (a comment, say) is ignored by the parser.
        if (first != std::string_view::npos && content[first] == '[' &&
            content.find(']', first) == std::string_view::npos) {
            out.fault = "line " + std::to_string(line) + " is a section header without ']'";
            break;
        }
        // A Windows line end is one end, not two.
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++line;
    }
    out.text = text.substr(0, std::min(at, size));
    if (out.fault.empty() && over_cap) {
        out.fault = "larger than " + std::to_string(settings_size_cap) + " bytes";
    }
    return out;
}

// Loads the usable part of `text`; false when that is not all of it.
bool load_ini(const std::string& text, Ini& ini) {
    const UsableSettings usable = usable_part(text);
    ini.SetUnicode(true);  // skips a UTF-8 signature
    if (ini.LoadData(usable.text.data(), usable.text.size()) < 0) {
        ini.Reset();
        return false;
    }
    return usable.fault.empty();
}

// Only a whole number in int range counts; anything else is no value.
int read_int(const Ini& ini, const char* section, const std::string& key, int fallback) {
    const char* text = ini.GetValue(section, key.c_str(), nullptr);
    if (!text) return fallback;
    return base::parse_number<int>(text, INT_MIN, INT_MAX).value_or(fallback);
}

// The file's text, up to one byte past the cap; only a regular file is read,
// so that a FIFO in the file's place never stalls the app.
struct SettingsFile {
    bool present = false;  // something is in the file's place
    bool read = false;     // and it could be read
    std::string problem;   // why it could not
    std::string text;
};

SettingsFile read_file(const std::string& path) {
    SettingsFile file;
    const base::RegularFile opened = base::open_regular_file(path);
    file.present = opened.status() != base::RegularFile::Status::missing;
    if (!opened.is_open()) {
        file.problem = opened.problem();
        return file;
    }
    char buf[4096];
    while (file.text.size() <= settings_size_cap) {
        const ssize_t n = ::read(opened.fd(), buf, std::min(sizeof buf, settings_size_cap + 1 - file.text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.problem = "unreadable (" + std::string(std::strerror(errno)) + ")";
            file.text.clear();
            return file;
        }
        if (n == 0) break;
        file.text.append(buf, static_cast<std::size_t>(n));
    }
    file.read = true;
    return file;
}

// Pause between two tries for a lock held by another copy of the app.
constexpr std::chrono::microseconds lock_retry{250};

// An advisory lock on the lock file, held for the object's life. The file
// never holds data; the lock dies with its process, so a file left behind by
// a killed copy stops nothing.
class FileLock {
public:
    FileLock(const std::string& path, std::chrono::milliseconds wait) {
        // O_NOFOLLOW: a link in the file's place is not followed to create a file elsewhere.
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd_ < 0) {
            reason_ = std::string(std::strerror(errno)) + " (opening it)";
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
                locked_ = true;
                return;
            }
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) {
                reason_ = std::string(std::strerror(errno)) + " (locking it)";
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                held_elsewhere_ = true;
                reason_ = "another process holds it";
                return;
            }
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(lock_retry, deadline - now));
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool locked() const { return locked_; }
    // Another process is saving, or stuck while saving.
    bool held_elsewhere() const { return held_elsewhere_; }
    const std::string& reason() const { return reason_; }

private:
    int fd_ = -1;
    bool locked_ = false;
    bool held_elsewhere_ = false;
    std::string reason_;
};

}  // namespace

UsableSettings usable_settings_text(const std::string& text) { return usable_part(text); }

bool read_settings_text(const std::string& text, AppState& state, bool favourites_only) {
    Ini ini;
    const bool usable = load_ini(text, ini);
    // Only 1 switches a flag on: the app writes nothing else, so any other
    // stored value is read as off (and the tour as done).
    if (!favourites_only) {
        state.loop = read_int(ini, settings_section, "loop", 0) == 1;
        state.tool_tip = read_int(ini, settings_section, "tool_tip", 1) == 1;
    }
    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        state.favourite(n) = read_int(ini, favourites_section, content::favourite_key(n), 0) == 1;
    }
    return usable;
}

std::string write_settings_text(const std::string& old_text, const std::vector<SettingsValue>& values) {
    Ini ini;
    load_ini(old_text, ini);
    for (const SettingsValue& v : values) {
        // Deleting first puts the key at the end of its section, so that keys
        // written together stand in the order given.
        ini.Delete(v.section.c_str(), v.key.c_str());
        ini.SetValue(v.section.c_str(), v.key.c_str(), std::to_string(v.value).c_str());
    }
    std::string text;
    if (ini.Save(text) < 0) text.clear();
    return text;
}

std::string merge_settings_text(const std::string& base, const std::string& ours, const std::string& fresh) {
    AppState kept;
    if (fresh == base || fresh.empty() || !read_settings_text(fresh, kept)) return ours;
    AppState before;
    AppState after;
    read_settings_text(base, before);
    read_settings_text(ours, after);
    std::vector<SettingsValue> changes;
    const auto changed = [&changes](const char* key, bool was, bool is) {
        if (was != is) changes.push_back({settings_section, key, is ? 1 : 0});
    };
    changed("loop", before.loop, after.loop);
    changed("tool_tip", before.tool_tip, after.tool_tip);
    // Flags are written all 42 in order, as a favourite's save writes them.
    bool flags_changed = false;
    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        if (before.favourite(n) == after.favourite(n)) continue;
        kept.favourite(n) = after.favourite(n);
        flags_changed = true;
    }
    for (int n = content::first_hadith; flags_changed && n <= content::last_hadith; ++n) {
        changes.push_back({favourites_section, content::favourite_key(n), kept.favourite(n) ? 1 : 0});
    }
    const std::string text = write_settings_text(fresh, changes);
    return text.empty() ? ours : text;
}

SettingsStore::SettingsStore(std::string path, std::chrono::milliseconds lock_wait, SettingsNames names)
    : path_(std::move(path)),
      lock_path_(path_ + ".lock"),
      shown_(names.file.empty() ? path_ : std::move(names.file)),
      kept_shown_(names.kept.empty() ? path_ + ".bad" : std::move(names.kept)),
      lock_wait_(lock_wait) {}

void SettingsStore::load_all(AppState& state) const {
    const SettingsFile file = read_file(path_);
    read_settings_text(file.text, state);
    if (file.present && !file.read) {
        // Never written over: what it holds may come back when it can be read again.
        unreadable_ = true;
        failure_reported_ = true;  // this says it for every save
        std::cerr << "hadith-reader: settings: cannot read " << shown_ << ": " << file.problem
                  << "; settings are kept in memory only and will not be saved\n";
        return;
    }
    const UsableSettings usable = usable_part(file.text);
    if (!usable.fault.empty()) {
        std::cerr << "hadith-reader: settings: " << shown_ << ": " << usable.fault
                  << "; the settings before it are read, and the file is kept as " << kept_shown_
                  << " at the first save\n";
    }
}

void SettingsStore::reload_favourites(AppState& state) const {
    read_settings_text(read_file(path_).text, state, true);
}

bool SettingsStore::save_favourite(AppState& state, int hadith) {
    return save([&state, hadith](const std::string& text) {
        AppState on_disk;
        if (!text.empty() && read_settings_text(text, on_disk, true)) {
            for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
                if (n != hadith) state.favourite(n) = on_disk.favourite(n);
            }
        }
        std::vector<SettingsValue> values;
        values.reserve(content::hadith_count);
        for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
            values.push_back({favourites_section, content::favourite_key(n), state.favourite(n) ? 1 : 0});
        }
        return values;
    });
}

bool SettingsStore::save_loop(bool loop) {
    return save([loop](const std::string&) {
        return std::vector<SettingsValue>{{settings_section, "loop", loop ? 1 : 0}};
    });
}

bool SettingsStore::save_tour_done() {
    return save([](const std::string&) { return std::vector<SettingsValue>{{settings_section, "tool_tip", 0}}; });
}

template <typename ValuesFor>
bool SettingsStore::save(ValuesFor values_for) {
    if (unreadable_) {
        report_failure("it could not be read when the app started, so it is not written over");
        return false;
    }
    // Held from the read to the rename: no other copy saves in between, whose
    // change this save would write over with the old text.
    const FileLock lock(lock_path_, lock_wait_);
    const SettingsFile old = read_file(path_);
    if (old.present && !old.read) {
        report_failure(old.problem + ", so it is not written over");
        return false;
    }
    const std::string text = write_settings_text(old.text, values_for(old.text));
    // A temporary is only stale while nobody holds the lock: one beside a
    // held lock may be another copy's save in progress.
    if (!lock.held_elsewhere()) remove_stale_temporaries(path_);
    std::string reason = "the settings text could not be built";
    // Empty text is never a valid result: it would wipe the file.
    if (text.empty()) {
        report_failure(reason);
        return false;
    }
    // A damaged file is kept whole beside the new one: what the app could not
    // read in it may still be wanted.
    const std::string kept = path_ + ".bad";
    const bool damaged = !usable_part(old.text).fault.empty();
    if (damaged && ::rename(path_.c_str(), kept.c_str()) != 0) {
        report_failure("it could not be kept as " + kept_shown_ + " (" + std::strerror(errno) + ")");
        return false;
    }
    if (!write_atomically(path_, text, reason)) {
        if (damaged) ::rename(kept.c_str(), path_.c_str());
        report_failure(reason);
        return false;
    }
    if (damaged) std::cerr << "hadith-reader: settings: the damaged " << shown_ << " is kept as " << kept_shown_ << "\n";
    if (!lock.locked()) report_unlocked(lock.reason());
    return true;
}

// Said once per run: a disk that stays full would otherwise repeat it on every tap.
void SettingsStore::report_failure(const std::string& reason) {
    if (failure_reported_) return;
    failure_reported_ = true;
    std::cerr << "hadith-reader: settings: cannot save " << shown_ << ": " << reason
              << "; changes last only until the app ends\n";
}

// Said once per run, and only for saves that went ahead: a save that failed
// is told by report_failure.
void SettingsStore::report_unlocked(const std::string& reason) {
    if (unlocked_reported_) return;
    unlocked_reported_ = true;
    std::cerr << "hadith-reader: settings: cannot lock " << lock_path_ << ": " << reason
              << "; saving without it, so another copy of the app saving at the same moment may undo a change\n";
}

}  // namespace core
