#include "platform/sdl/sdl_sound.h"

#include <iostream>
#include <limits>

#include "platform/sdl/sdl_file.h"

namespace platform::sdl {

SDL_AudioDeviceID mixer_device() {
    // SDL numbers the devices it opens from 1, reusing closed ones' numbers.
    constexpr SDL_AudioDeviceID most_devices = 16;
    for (SDL_AudioDeviceID id = 1; id <= most_devices; ++id) {
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
    }
    return 0;
}

SdlSound::SdlSound(std::function<std::string(int)> sound_path, bool audible, SDL_AudioDeviceID device)
    : sound_path_(std::move(sound_path)), audible_(audible), device_(audible ? device : 0) {}

// The device is woken before the mixer closes it: closing waits for its thread.
SdlSound::~SdlSound() {
    wake_device();
    stop_all();
}

bool SdlSound::sounding() const {
    return record_.playing && !record_.paused && music_ && Mix_PlayingMusic();
}

// Paused, the device's thread would still wake for every buffer, to play
// silence; holding the device's lock keeps it from running at all. The lock
// is the mixer's own and may be taken again on this thread, so the mixer
// calls made while it rests still work.
void SdlSound::rest_when_silent(double now_ms) {
    if (!device_awake()) return;
    if (heard_ms_ < 0 || sounding()) {
        heard_ms_ = now_ms;
        return;
    }
    if (now_ms - heard_ms_ < rest_after_ms) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);
    resting_ = true;
}

double SdlSound::rest_due_ms() const {
    if (!device_awake() || heard_ms_ < 0 || sounding()) return std::numeric_limits<double>::infinity();
    return heard_ms_ + rest_after_ms;
}

void SdlSound::wake_device() {
    if (!resting_) return;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    resting_ = false;
    heard_ms_ = -1;
}

void SdlSound::play(int sound_id, int, bool looping) {
    stop_all();
    wake_device();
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
    wake_device();
    if (music_) Mix_ResumeMusic();
}

SoundRecord SdlSound::now_playing() const {
    SoundRecord r = record_;
    if (r.playing && music_ && !r.paused && !Mix_PlayingMusic()) r = {};
    return r;
}

}  // namespace platform::sdl
