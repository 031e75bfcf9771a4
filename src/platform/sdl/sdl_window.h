// The window and its renderer, showing the logical screen letterboxed and scaled.
#pragma once

#include <string>

#include <SDL.h>

#include "platform/system.h"

namespace platform::sdl {

struct WindowOptions {
    // A window the size of the logical screen it shows.
    WindowOptions(int logical_w, int logical_h)
        : logical_width(logical_w), logical_height(logical_h), width(logical_w), height(logical_h) {}

    std::string title = app_name;
    // The logical screen, shown letterboxed and scaled in the window.
    int logical_width;
    int logical_height;
    // The window's size on a desktop.
    int width;
    int height;
    // Shrinks the desktop window, keeping its shape, when the display is too
    // small to show it whole (the default size is taller than most desktops).
    bool fit_display = false;
    // Where the window's frame goes on the desktop: centred unless given.
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    bool maximized = false;
    bool fullscreen = false;
    bool vsync = true;
};

// The window's size on the desktop: as the options give it, shrunk to the
// first display with fit_display.
void desktop_size(const WindowOptions& options, int& width, int& height);

class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window; false with the reason in `error`.
    bool open(const WindowOptions& options, std::string& error);

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace platform::sdl
