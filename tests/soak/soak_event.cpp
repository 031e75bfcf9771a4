/*
 * Turns events into script text, one command a line, and reads such text back. to_line() and
 * parse_script() must agree on each command's words and their order, or a printed fault could not
 * be replayed. Parsing gathers the events in a local list and hands it over once the last line has
 * been read, so the caller's list is untouched on an error.
 */
#include "soak/soak_event.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/script.h"
#include "platform/keys.h"

namespace soak {

// For a key event `key` must be a valid place in desktop_keys, which it indexes.
std::string to_line(const SoakEvent& e) {
    using T = SoakEvent::Type;
    switch (e.type) {
    case T::press: return "press " + std::to_string(e.x) + " " + std::to_string(e.y);
    case T::move: return "move " + std::to_string(e.x) + " " + std::to_string(e.y);
    case T::release: return "release " + std::to_string(e.x) + " " + std::to_string(e.y);
    case T::back: return "back";
    case T::key: return "key " + std::string(platform::desktop_keys[static_cast<std::size_t>(e.key)].name);
    case T::wheel: {
        std::ostringstream s;
        // The stream writes -2.35 as it stands, to six significant digits, where std::to_string
        // would give -2.350000.
        s << "wheel " << e.notches;
        return s.str();
    }
    case T::wait: return "wait " + std::to_string(e.frames);
    }
    return "";
}

std::string to_script(const EventList& events) {
    std::string out;
    for (const SoakEvent& e : events) out += to_line(e) + "\n";
    return out;
}

namespace {

// Nine characters at most keep the value within a long, so std::stol cannot overflow, and the
// digit check leaves it nothing to throw on. A lone '-' or a leading '+' is refused, and `out` is
// written only on success.
bool read_int(const std::string& word, int low, int high, int& out) {
    if (word.empty() || word.size() > 9) return false;
    std::size_t i = word[0] == '-' ? 1 : 0;
    if (i == word.size()) return false;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
    }
    const long v = std::stol(word);
    if (v < low || v > high) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

bool parse_script(const std::string& text, EventList& out, std::string& error) {
    EventList events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so that an error names the line as the text has it.
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words_in(line);
        std::vector<std::string> w;
        for (std::string word; words_in >> word;) w.push_back(word);
        if (w.empty()) continue;
        SoakEvent e;
        bool ok = false;
        if (w[0] == "press" || w[0] == "move" || w[0] == "release") {
            e.type = w[0] == "press" ? SoakEvent::Type::press
                     : w[0] == "move" ? SoakEvent::Type::move
                                      : SoakEvent::Type::release;
            ok = w.size() == 3 && read_int(w[1], -100000, 100000, e.x) && read_int(w[2], -100000, 100000, e.y);
        } else if (w[0] == "back") {
            e.type = SoakEvent::Type::back;
            ok = w.size() == 1;
        } else if (w[0] == "key") {
            e.type = SoakEvent::Type::key;
            const platform::KeyName* k = w.size() == 2 ? platform::find_key(w[1]) : nullptr;
            ok = k != nullptr;
            // The distance from the start of the table is the key's index, which needs find_key to
            // point into desktop_keys itself.
            if (ok) e.key = static_cast<int>(k - platform::desktop_keys.data());
        } else if (w[0] == "wheel") {
            e.type = SoakEvent::Type::wheel;
            char* end = nullptr;
            if (w.size() == 2) e.notches = std::strtod(w[1].c_str(), &end);
            // strtod must have used the whole word: in '2x' it stops at the x, so the line is
            // refused.
            ok = w.size() == 2 && end == w[1].c_str() + w[1].size() && std::abs(e.notches) <= app::max_wheel_notches;
        } else if (w[0] == "wait") {
            e.type = SoakEvent::Type::wait;
            ok = w.size() == 2 && read_int(w[1], 0, 1000000, e.frames);
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": cannot read '" + line + "'";
            return false;
        }
        events.push_back(e);
    }
    out = std::move(events);
    return true;
}

long long total_frames(const EventList& events) {
    long long n = 0;
    for (const SoakEvent& e : events) n += e.frame_cost();
    return n;
}

}  // namespace soak
