// SDL events made by hand for the tests that push them into a real window.
#pragma once

#include <SDL.h>

namespace e2e {

// An event of the given type and nothing else.
inline SDL_Event event_of(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// A window event (exposed, resized, focus gained or lost...) for the window `id`.
inline SDL_Event window_event(Uint32 id, Uint8 what) {
    SDL_Event e = event_of(SDL_WINDOWEVENT);
    e.window.windowID = id;
    e.window.event = what;
    return e;
}

}  // namespace e2e
