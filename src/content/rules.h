// What the app's mechanics rely on in a content pack, written once for the app
// and the content checker: the logical screen, where the shown page is looked
// for, where the off-screen helpers wait and the titles' lengths.
#pragma once

#include <cstddef>

namespace content {

// The logical screen every pack is drawn for; windows show it scaled.
constexpr int screen_width = 720;
constexpr int screen_height = 1280;

// The shown page is the one covering the probe point (screen width / 2, 100).
constexpr double probe_y = 100;
constexpr double probe_x(double screen_w) { return screen_w / 2; }

// A stopper waits at (-32, 0), just off the left edge, and must not touch a
// page resting at x = 0: at most this wide.
constexpr double stopper_x = -32;
constexpr int stopper_max_width = 32;

// The favourite control leaves the screen by moving this far down.
constexpr double favourite_drop = 500;

// Characters a title line may have: one line, or two in the small font.
constexpr std::size_t title_line_max = 52;
constexpr std::size_t small_title_line_max = 42;

}  // namespace content
