// The desktop window's size, place and full-screen state as the user leaves
// them, followed from SDL's window events, and full screen turned on and off
// by F11 and Alt+Enter. Phones and tablets always run full screen: there the
// toggle does nothing.
#pragma once

#include <vector>

#include <SDL.h>

#include "platform/window_place.h"

namespace platform::sdl {

// The usable area (without panels and docks) of every display, the first display first.
std::vector<Rect> usable_display_bounds();

class WindowWatch {
public:
    // `opened_as` is the place the window was opened with; its size and
    // position are the ones the window returns to when it opened full screen
    // or maximized. A centred position is read back as the centre of the
    // window's display.
    WindowWatch(SDL_Window* window, const WindowPlace& opened_as);

    // Follows the window's events; F11 and Alt+Enter toggle full screen.
    void handle(const SDL_Event& event);
    void toggle_full_screen();

    const WindowPlace& place() const { return place_; }
    // SDL ticks of the last change of the place; 0 before the first.
    Uint64 changed_at() const { return changed_at_; }

private:
    // Reads the window's state back from SDL.
    void follow();

    SDL_Window* window_;
    WindowPlace place_;
    Uint64 changed_at_ = 0;
};

}  // namespace platform::sdl
