// SDL started for the tests that draw in a real window without a display: the
// offscreen video driver, the software renderer, images and text; closed
// again at the end of the scope.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace e2e {

// Whether the build made the demo pack the windowed tests run on.
inline bool demo_pack_built() {
    std::error_code ec;
    return std::filesystem::exists(std::string(HADITH_DEMO_CONTENT) + "/layouts/menu.layout", ec);
}

class OffscreenSdl {
public:
    OffscreenSdl() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error_ = SDL_GetError();
            return;
        }
        IMG_Init(IMG_INIT_PNG);
        if (TTF_Init() != 0) {
            error_ = TTF_GetError();
            return;
        }
        started_ = true;
    }
    ~OffscreenSdl() {
        if (started_) TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    OffscreenSdl(const OffscreenSdl&) = delete;
    OffscreenSdl& operator=(const OffscreenSdl&) = delete;

    bool started() const { return started_; }
    const std::string& error() const { return error_; }

private:
    bool started_ = false;
    std::string error_;
};

}  // namespace e2e
