// A steady clock in milliseconds with sub-millisecond resolution, for pacing and timing frames.
#pragma once

#include <SDL.h>

namespace platform::sdl {

inline double now_ms() {
    static const double per_ms = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    return static_cast<double>(SDL_GetPerformanceCounter()) / per_ms;
}

}  // namespace platform::sdl
