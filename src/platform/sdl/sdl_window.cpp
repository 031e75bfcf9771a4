#include "platform/sdl/sdl_window.h"

#include "platform/sdl/png_decoder.h"
#include "platform/sdl/sdl_base_path.h"
#include "platform/window_place.h"

namespace platform::sdl {

namespace {

// The app's icon on the window's frame and in the task switcher, from the
// installed icon set or the build's. Without one the window keeps the
// desktop's default icon: nothing else depends on it.
void set_window_icon(SDL_Window* window) {
#if defined(HADITH_INSTALLED_ICON) && defined(HADITH_BUILT_ICON)
    const std::string path = find_beside_binary({HADITH_INSTALLED_ICON, HADITH_BUILT_ICON}, PathKind::file);
    if (path.empty()) return;
    std::string problem;
    if (SDL_Surface* icon = decode_png(path, problem)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
#else
    (void)window;
#endif
}

}  // namespace

void desktop_size(const WindowOptions& o, int& width, int& height) {
    width = o.width;
    height = o.height;
    SDL_Rect usable;
    if (o.fit_display && SDL_GetDisplayUsableBounds(0, &usable) == 0)
        shrink_to_display(width, height, {usable.x, usable.y, usable.w, usable.h});
}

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
    if (o.maximized && !fullscreen) flags |= SDL_WINDOW_MAXIMIZED;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
#if defined(__LINUX__)
    // The software renderer's window surface goes straight to the window
    // system (X11 shared memory); SDL would otherwise show it through an
    // OpenGL texture, which a machine without a GPU draws a second time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#endif
    // Also when full screen: the size it takes when full screen is left.
    int width = 0, height = 0;
    desktop_size(o, width, height);
    window_ = SDL_CreateWindow(o.title.c_str(), o.x, o.y, width, height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    set_window_icon(window_);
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
