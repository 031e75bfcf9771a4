/*
 * Fits a window to the display that holds its middle, or to the first display when none does,
 * settling the size before the position because centring and clamping depend on it.
 */
#include "platform/window_place.h"

#include <algorithm>

namespace platform {

namespace {

bool holds(const Rect& r, long x, long y) { return x >= r.x && x < long(r.x) + r.w && y >= r.y && y < long(r.y) + r.h; }

// The corner's place on one axis that keeps a window of `size` inside
// [start, start + room), or at `start` when it is larger.
int clamp_axis(int at, int size, int start, int room) { return std::max(start, std::min(at, start + room - size)); }

}  // namespace

void shrink_to_display(int& width, int& height, const Rect& usable) {
    if (width <= 0 || height <= 0 || usable.w <= 0 || usable.h <= 0) return;
    const double scale = std::min({1.0, usable.w * display_share / width, usable.h * display_share / height});
    // Truncation could turn a thin side into 0, so each side keeps at least one pixel.
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
}

WindowPlace fit_to_displays(WindowPlace p, const std::vector<Rect>& displays, bool keep_size) {
    if (displays.empty()) return p;
    const long middle_x = long(p.x) + p.width / 2, middle_y = long(p.y) + p.height / 2;
    const auto on = std::find_if(displays.begin(), displays.end(),
                                 [&](const Rect& d) { return holds(d, middle_x, middle_y); });
    const Rect& d = on == displays.end() ? displays.front() : *on;
    if (!keep_size && (p.width > d.w || p.height > d.h)) shrink_to_display(p.width, p.height, d);
    if (on == displays.end()) {
        p.x = d.x + (d.w - p.width) / 2;
        p.y = d.y + (d.h - p.height) / 2;
    }
    // On a display from 0 to 1920, an 800 wide window at 1500 moves to 1120; one 2000 wide at 100
    // starts at 0 and runs over the right edge.
    p.x = clamp_axis(p.x, p.width, d.x, d.w);
    p.y = clamp_axis(p.y, p.height, d.y, d.h);
    return p;
}

}  // namespace platform
