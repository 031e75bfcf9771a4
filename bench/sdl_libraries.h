// SDL and its helper libraries for a benchmark program: started together,
// closed in reverse order when it ends.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

namespace bench {

class SdlLibraries {
public:
    // Video always; with `audio`, the audio device opened for SDL_mixer as
    // the app opens it (running on without one, silent).
    explicit SdlLibraries(bool audio) {
        if (SDL_Init(SDL_INIT_VIDEO | (audio ? SDL_INIT_AUDIO : 0)) != 0) {
            error_ = SDL_GetError();
            return;
        }
        started_ = true;
        IMG_Init(IMG_INIT_PNG);
        TTF_Init();
        if (audio) {
            Mix_Init(MIX_INIT_OGG);
            audible_ = Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) == 0;
        }
    }
    ~SdlLibraries() {
        if (!started_) return;
        if (audible_) Mix_CloseAudio();
        Mix_Quit();
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    SdlLibraries(const SdlLibraries&) = delete;
    SdlLibraries& operator=(const SdlLibraries&) = delete;

    bool started() const { return started_; }
    bool audible() const { return audible_; }
    // Why SDL did not start.
    const std::string& error() const { return error_; }

private:
    bool started_ = false;
    bool audible_ = false;
    std::string error_;
};

}  // namespace bench
