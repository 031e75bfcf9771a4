#include "platform/sdl/sdl_sound.h"

#include <iostream>

#include "platform/sdl/sdl_file.h"

namespace platform::sdl {

SdlSound::SdlSound(std::function<std::string(int)> sound_path, bool audible)
    : sound_path_(std::move(sound_path)), audible_(audible) {}

SdlSound::~SdlSound() { stop_all(); }

void SdlSound::play(int sound_id, int, bool looping) {
    stop_all();
    record_ = {true, sound_id, looping, false};
    if (!audible_) return;
    const std::string path = sound_path_(sound_id);
    if (path.empty()) {
        record_.playing = false;
        return;
    }
    // Mix_Music decodes as it plays, so a long recitation is never all resident.
    std::string problem;
    SDL_RWops* stream = open_regular_stream(path, problem);
    music_ = stream ? Mix_LoadMUS_RW(stream, 1) : nullptr;
    if (!music_ || Mix_PlayMusic(music_, looping ? -1 : 1) != 0) {
        if (complained_.insert(sound_id).second) {
            std::cerr << "hadith-reader: cannot play sound " << sound_id << ": " << Mix_GetError() << "\n";
        }
        stop_all();
    }
}

void SdlSound::stop_all() {
    record_ = {};
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void SdlSound::pause_all() {
    // A one-shot sound that has run out is over, not paused: it is freed now.
    if (music_ && !Mix_PlayingMusic()) stop_all();
    if (!record_.playing) return;
    record_.paused = true;
    if (music_) Mix_PauseMusic();
}

void SdlSound::resume_all() {
    if (!record_.playing) return;
    record_.paused = false;
    if (music_) Mix_ResumeMusic();
}

SoundRecord SdlSound::now_playing() const {
    SoundRecord r = record_;
    if (r.playing && music_ && !r.paused && !Mix_PlayingMusic()) r = {};
    return r;
}

}  // namespace platform::sdl
