/*
 * Keeps a window's place in a small `key = value` text file and reads it back. One table of fields
 * drives the parser, its range checks and the writer, so the two directions agree on keys. Loading
 * gives a whole place or none, with a message when the file was there but unusable. Saving skips a
 * place that does not differ from the known one, and reports a failed write once.
 */
#include "app/window_state.h"

#include <sstream>

#include "app/script.h"
#include "base/number.h"
#include "base/text_file.h"
#include "core/small_file.h"

namespace app {

namespace {

using platform::WindowPlace;

// One line of the file, `key = value`: a number within its bounds, a flag 0 or 1.
struct Field {
    const char* key;
    int low;
    int high;
    // A row sets one of these two members and leaves the other null; the parser and the writer
    // pick the type by that.
    int WindowPlace::*number;
    bool WindowPlace::*flag;
};

// The order here is the order of the lines written. A row is also a required key: adding one makes
// the parser refuse files saved without it.
const Field fields[] = {
    {"x", -max_window_offset, max_window_offset, &WindowPlace::x, nullptr},
    {"y", -max_window_offset, max_window_offset, &WindowPlace::y, nullptr},
    {"width", min_window_side, max_window_side, &WindowPlace::width, nullptr},
    {"height", min_window_side, max_window_side, &WindowPlace::height, nullptr},
    {"full_screen", 0, 1, nullptr, &WindowPlace::full_screen},
    {"maximized", 0, 1, nullptr, &WindowPlace::maximized},
};

constexpr const char* section = "[window]";

// Strips spaces and tabs at both ends: "  a b " has its first other character at 2 and its last at
// 4, so 3 characters are kept, "a b".
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

// Fills a local place and copies it to `out` at the very end, so a refused text leaves `out` as it
// was.
bool parse_window_state(const std::string& text, WindowPlace& out, std::string& error) {
    if (text.size() > window_state_size_cap) {
        error = "is larger than " + std::to_string(window_state_size_cap) + " bytes";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = "holds binary data, not text";
        return false;
    }
    WindowPlace place;
    bool seen[std::size(fields)] = {};
    std::istringstream in(text);
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        // getline removes the "\n" alone, and trimmed() does not count "\r" as blank; left in, it
        // would spoil the section line and the values of a file with CRLF ends.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string l = trimmed(raw);
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(line) + ": " + what;
            return false;
        };
        // The section line is skipped like a comment, so a text without it is accepted too.
        if (l.empty() || l[0] == '#' || l[0] == ';' || l == section) continue;
        if (l[0] == '[') return fail("'" + shown_word(l) + "' is not the " + section + " section");
        const auto eq = l.find('=');
        if (eq == std::string::npos) return fail("'" + shown_word(l) + "' is not 'key = value'");
        const std::string key = trimmed(l.substr(0, eq)), value = trimmed(l.substr(eq + 1));
        // A key given twice has both values checked, and the later one stands.
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            const Field& f = fields[i];
            if (key != f.key) continue;
            int v = 0;
            if (!base::parse_number(value, f.low, f.high, v)) {
                return fail(std::string(f.key) + " '" + shown_word(value) + "' is not a whole number from " +
                            std::to_string(f.low) + " to " + std::to_string(f.high));
            }
            if (f.number) place.*f.number = v;
            if (f.flag) place.*f.flag = v == 1;
            seen[i] = true;
        }
        // Other keys are left for whatever wrote them.
    }
    // Reports the first absent key in table order: with both "y" and "width" absent, the error is
    // "has no y".
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (!seen[i]) {
            error = std::string("has no ") + fields[i].key;
            return false;
        }
    }
    out = place;
    return true;
}

std::string window_state_text(const WindowPlace& place) {
    std::ostringstream out;
    out << "# The window of hadith-reader as it was last left: the place of its frame and the size of its\n"
           "# inside while neither full screen nor maximized, and whether it was either. Written by the app.\n"
        << section << "\n";
    // A flag is written as 1 or 0, the same two values its row's bounds let the parser take.
    for (const Field& f : fields) out << f.key << " = " << (f.number ? place.*f.number : place.*f.flag ? 1 : 0) << "\n";
    return out.str();
}

std::optional<WindowPlace> WindowStateFile::load(std::string& problem) {
    problem.clear();
    // Left by a run killed while it wrote the file; never read.
    core::remove_stale_temporaries(path_);
    const base::TextFile file = base::read_text_file(path_, window_state_size_cap);
    auto unusable = [&](const std::string& what) {
        problem = "window state " + path_ + ": " + what + "; the window opens at its default size and place";
        return std::nullopt;
    };
    switch (file.status) {
    // No file is an ordinary case: no place is returned and `problem` stays empty, unlike the
    // cases below.
    case base::TextFile::Status::missing:
        return std::nullopt;
    case base::TextFile::Status::not_a_file:
        // Never written over: whatever is there is not the app's.
        writable_ = false;
        return unusable("is " + file.problem());
    case base::TextFile::Status::unreadable:
    case base::TextFile::Status::too_large:
        return unusable("is " + file.problem());
    case base::TextFile::Status::read:
        break;
    }
    WindowPlace place;
    std::string why;
    if (!parse_window_state(file.text, place, why)) return unusable(why);
    return place;
}

void WindowStateFile::save(const WindowPlace& place, std::string& problem) {
    problem.clear();
    if (!differs(place)) return;
    // Also after a failure: the same place is not tried again on every frame.
    known_ = place;
    std::string reason;
    // The write comes first in the condition, so later places are still tried after a failure;
    // failure_told_ silences only the message.
    if (core::write_atomically(path_, window_state_text(place), reason) || failure_told_) return;
    failure_told_ = true;
    problem = "cannot save the window's size and place in " + path_ + ": " + reason;
}

}  // namespace app
