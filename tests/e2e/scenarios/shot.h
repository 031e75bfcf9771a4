// A shot's JSON as the scenarios read it: app state, elements, sound and the
// system calls, plus a check that its PNG holds a drawn screen.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace scenarios {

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
    // The first active element of the kind.
    const ShotElement* active(const std::string& kind) const;
    // Active elements of the kind.
    int count(const std::string& kind) const;
    // Active elements whose kind starts with the prefix.
    std::vector<const ShotElement*> with_prefix(const std::string& prefix) const;
};

// Reads a shot's JSON file; `error` says why when the result is not read.
Shot read_shot(const std::string& path, std::string& error);

// What a screenshot shows, summed up for the checks.
struct PictureSummary {
    bool read = false;
    int width = 0;
    int height = 0;
    // Share of sampled pixels that differ from the most common colour, 0 to 1.
    double varied = 0;
    int colours = 0;  // distinct colours among the samples, up to 4096 counted
};

PictureSummary summarise_picture(const std::string& path);

}  // namespace scenarios
