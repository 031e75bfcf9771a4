#include "platform/sdl/sdl_window_watch.h"

#include <algorithm>
#include <optional>

#include "platform/sdl/sdl_input.h"

namespace platform::sdl {

std::vector<Rect> usable_display_bounds() {
    std::vector<Rect> out;
    const int displays = SDL_GetNumVideoDisplays();
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

WindowWatch::WindowWatch(SDL_Window* window, const WindowPlace& opened_as) : window_(window), place_(opened_as) {
    if (SDL_WINDOWPOS_ISCENTERED(place_.x) || SDL_WINDOWPOS_ISCENTERED(place_.y)) {
        SDL_Rect d{0, 0, 0, 0};
        SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &d);
        place_.x = d.x + (d.w - place_.width) / 2;
        place_.y = d.y + (d.h - place_.height) / 2;
    }
    follow();
    // What the window opened as is no change the user made.
    changed_at_ = 0;
}

void WindowWatch::follow() {
    const Uint32 flags = SDL_GetWindowFlags(window_);
    // A minimised window keeps the place it had, to come back to.
    if (flags & SDL_WINDOW_MINIMIZED) return;
    WindowPlace now = place_;
    now.full_screen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    now.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    // The state is read from SDL rather than from the event: an event still
    // queued may tell of a size the window has already left.
    if (!now.full_screen && !now.maximized) {
        SDL_GetWindowPosition(window_, &now.x, &now.y);
        SDL_GetWindowSize(window_, &now.width, &now.height);
        // SDL opens a window with its frame at the place asked for (the
        // window manager puts the title bar there) but tells where its inside
        // is: the place kept is the frame's, or the window would open a title
        // bar lower at every start.
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
            now.x -= left;
            now.y -= top;
        }
    }
    if (now == place_) return;
    place_ = now;
    changed_at_ = SDL_GetTicks64();
}

void WindowWatch::handle(const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN) {
        if (desktop_key(e.key) == Key::full_screen) toggle_full_screen();
        return;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window_)) follow();
}

void WindowWatch::toggle_full_screen() {
#if !defined(__ANDROID__) && !defined(__IPHONEOS__)
    const bool on = !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    // Back from full screen the window takes the size and place it had; most
    // drivers see to it, some leave it as large as the screen.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (!on && !place_.maximized && (w != place_.width || h != place_.height)) {
        SDL_SetWindowSize(window_, place_.width, place_.height);
        int top = 0, left = 0;
        SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
        SDL_SetWindowPosition(window_, place_.x + left, place_.y + top);
    }
    follow();
#endif
}

}  // namespace platform::sdl
