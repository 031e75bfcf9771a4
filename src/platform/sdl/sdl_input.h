// Turns SDL events into the neutral input events of the app.
// Implements: one touch point from the first finger down or the left mouse
// button, in logical screen coordinates; the back key (Android back, Escape,
// Backspace); the desktop's wheel and touchpad scroll and its keys
// (platform/keys.h); window close; a touch held when the window loses the
// focus is released. Lacks: multi-touch, which the app does not use.
#pragma once

#include <optional>
#include <vector>

#include <SDL.h>

#include "platform/input.h"

namespace platform::sdl {

// What a key press means, if anything: a key of platform/keys.h pressed
// without Ctrl, Alt or the logo key (those make shortcuts of the desktop),
// or Alt+Enter, which like F11 toggles full screen. A held key's repeats
// count only for the keys that repeat.
std::optional<Key> desktop_key(const SDL_KeyboardEvent& key);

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
