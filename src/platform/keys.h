// The desktop keys the app knows, by name: the names a script uses, which
// are also the names SDL gives those keys (matched without regard to case);
// "shift+" before a name is that key with Shift held.
#pragma once

#include <array>
#include <string_view>

#include "platform/input.h"

namespace platform {

struct KeyName {
    std::string_view name;
    Key key;
    // A key held down repeats: pages keep turning, the page keeps scrolling.
    bool repeats;
};

inline constexpr std::string_view shift_prefix = "shift+";

// A name with Shift comes before the same key without, which takes the key
// whether Shift is held or not.
inline constexpr std::array<KeyName, 13> desktop_keys = {{
    {"left", Key::previous, true},
    {"pageup", Key::previous, true},
    {"right", Key::next, true},
    {"pagedown", Key::next, true},
    {"up", Key::scroll_up, true},
    {"down", Key::scroll_down, true},
    {"space", Key::play_pause, false},
    {"escape", Key::back, false},
    {"backspace", Key::back, false},
    {"f11", Key::full_screen, false},
    {"shift+tab", Key::focus_previous, true},
    {"tab", Key::focus_next, true},
    {"return", Key::activate, false},
}};

// The key of that name, or nullptr.
inline const KeyName* find_key(std::string_view name) {
    for (const KeyName& k : desktop_keys) {
        if (k.name == name) return &k;
    }
    return nullptr;
}

}  // namespace platform
