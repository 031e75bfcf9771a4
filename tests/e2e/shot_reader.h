// A shot's JSON as the end-to-end tests read it: app state, elements, sound
// and the system calls.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace e2e {

struct ShotElement {
    std::string kind;
    double x = 0;
    double y = 0;
    int width = 0;
    int height = 0;
    bool active = false;
    bool visible = false;
    double opacity = 0;
};

struct Shot {
    bool read = false;  // false when the file was missing or not a shot
    std::string screen;
    int frame = 0;
    // Only whole numbers count as app-state values.
    std::map<std::string, int> state;
    std::vector<ShotElement> elements;
    bool sound_playing = false;
    int sound_id = 0;
    bool sound_looping = false;
    bool sound_paused = false;
    bool kept_awake = false;
    std::vector<std::string> opened_urls;

    // An app-state variable, or -1000000 when the shot lacks it.
    int value(const std::string& name) const;
    // The first element of the kind, active or not.
    const ShotElement* first(const std::string& kind) const;
    // The first active element of the kind.
    const ShotElement* active(const std::string& kind) const;
    // Active elements of the kind.
    int count(const std::string& kind) const;
    // Active elements whose kind starts with the prefix.
    std::vector<const ShotElement*> with_prefix(const std::string& prefix) const;
};

// Reads a shot's JSON text; `error` says why when the result is not read.
Shot parse_shot(const std::string& text, std::string& error);
// Reads a shot's JSON file.
Shot read_shot(const std::string& path, std::string& error);

}  // namespace e2e
