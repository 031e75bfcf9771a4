// Where a desktop window is: its size and place on the desktop and whether it
// fills the screen; the usable area of a display, and fitting a window to it.
#pragma once

#include <vector>

namespace platform {

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

struct WindowPlace {
    // The top-left corner of the window's frame and the size of its inside,
    // as the window is while neither full screen nor maximized: where it
    // returns to from either.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool full_screen = false;
    bool maximized = false;

    bool operator==(const WindowPlace& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && full_screen == o.full_screen &&
               maximized == o.maximized;
    }
    bool operator!=(const WindowPlace& o) const { return !(*this == o); }
};

// A window shrunk to a display keeps this share of the display's usable
// width and height, leaving room for its frame and title bar, which the
// usable area does not count.
constexpr double display_share = 0.9;

// Shrinks a `width` x `height` window, keeping its shape, until it takes at
// most display_share of the usable area; a window within that stays as it is.
void shrink_to_display(int& width, int& height, const Rect& usable);

// A saved window on the displays there are now (their usable areas, the
// first display first): on the display that holds its middle, wholly inside
// it, shrunk (unless `keep_size`) when larger than it; a window whose middle
// lies on no display (one since unplugged) is centred on the first.
WindowPlace fit_to_displays(WindowPlace place, const std::vector<Rect>& displays, bool keep_size);

}  // namespace platform
