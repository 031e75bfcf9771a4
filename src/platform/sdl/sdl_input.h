// Turns SDL events into the neutral input events of the app.
// Implements: one touch point from the first finger down or the left mouse
// button, in logical screen coordinates; the back key (Android back, Escape,
// Backspace); window close; a touch held when the window loses the focus
// is released. Lacks: multi-touch, which the app does not use.
#pragma once

#include <vector>

#include <SDL.h>

#include "platform/input.h"

namespace platform::sdl {

class SdlInput {
public:
    explicit SdlInput(SDL_Renderer* renderer) : renderer_(renderer) {}

    // Appends what the event means to `out`; returns false when the event asks
    // the app to end (window closed, app terminated by the system).
    bool translate(const SDL_Event& event, std::vector<InputEvent>& out);

private:
    InputEvent finger_event(InputEvent::Type type, const SDL_TouchFingerEvent& f) const;

    // Releases the touch held now, if any, where it was last seen.
    void end_touch(std::vector<InputEvent>& out);

    SDL_Renderer* renderer_;
    bool finger_down_ = false;
    SDL_FingerID finger_ = 0;
    bool mouse_down_ = false;
    // Where the touch point was last seen.
    InputEvent last_{InputEvent::Type::move, 0, 0};
};

}  // namespace platform::sdl
