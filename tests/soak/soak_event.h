// One step of a soak run (a touch event, the back key, a desktop key or a
// wheel step, or a wait) and its text form, the same commands a --script
// file of the app holds.
#pragma once

#include <string>
#include <vector>

namespace soak {

struct SoakEvent {
    enum class Type { press, move, release, back, key, wheel, wait };
    Type type = Type::wait;
    int x = 0;
    int y = 0;
    // Frames to run; only for wait. Every other event runs one frame.
    int frames = 0;
    // key: its place in platform::desktop_keys, which names it.
    int key = 0;
    // wheel: notches turned.
    double notches = 0;

    static SoakEvent press(int x, int y) { return {Type::press, x, y}; }
    static SoakEvent move(int x, int y) { return {Type::move, x, y}; }
    static SoakEvent release(int x, int y) { return {Type::release, x, y}; }
    static SoakEvent back() { return {Type::back}; }
    static SoakEvent desktop_key(int index) { return {Type::key, 0, 0, 0, index}; }
    static SoakEvent wheel(double notches) { return {Type::wheel, 0, 0, 0, 0, notches}; }
    static SoakEvent wait(int frames) { return {Type::wait, 0, 0, frames}; }

    // Frames the event takes when replayed.
    int frame_cost() const { return type == Type::wait ? frames : 1; }
    bool operator==(const SoakEvent& o) const {
        return type == o.type && x == o.x && y == o.y && frames == o.frames && key == o.key && notches == o.notches;
    }
};

using EventList = std::vector<SoakEvent>;

// "press 360 640", "wait 12", "back", ...
std::string to_line(const SoakEvent& event);
// One command a line.
std::string to_script(const EventList& events);
// Reads the subset written by to_script; '#' starts a comment. Returns false
// with "line N: reason" in `error` on the first line it cannot read.
bool parse_script(const std::string& text, EventList& out, std::string& error);

long long total_frames(const EventList& events);

}  // namespace soak
