#include "platform/sdl/sdl_window.h"

#include <algorithm>

namespace platform::sdl {

SdlWindow::~SdlWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlWindow::open(const WindowOptions& o, std::string& error) {
    // Phones and tablets always run full screen.
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    const bool fullscreen = true;
#else
    const bool fullscreen = o.fullscreen;
#endif
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
#if defined(__LINUX__)
    // The software renderer's window surface goes straight to the window
    // system (X11 shared memory); SDL would otherwise show it through an
    // OpenGL texture, which a machine without a GPU draws a second time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#endif
    int width = o.width, height = o.height;
    SDL_Rect usable;
    if (o.fit_display && !fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // A margin for the window's frame and title bar, which the bounds do not count.
        const double scale = std::min({1.0, usable.w * 0.9 / width, usable.h * 0.9 / height});
        width = std::max(1, static_cast<int>(width * scale));
        height = std::max(1, static_cast<int>(height * scale));
    }
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    // Without a vsync-capable renderer, take whatever works.
    if (!renderer_ && o.vsync) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        return false;
    }
    if (SDL_RenderSetLogicalSize(renderer_, o.logical_width, o.logical_height) != 0) {
        error = std::string("cannot set the logical screen size: ") + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace platform::sdl
