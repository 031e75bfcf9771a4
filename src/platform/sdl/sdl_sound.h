// SDL_mixer sound backend: one sound at a time, streamed from its file.
// Implements: play once or looping, stop, pause and resume of the whole
// output, and a record of what it is playing for scripted shots. Runs silent
// (keeping the same record) when there is no audio device. Lacks: priorities;
// the app never has two sounds at once, so a new sound replaces the old one.
#pragma once

#include <functional>
#include <set>
#include <string>

#include <SDL_mixer.h>

#include "platform/sound.h"

namespace platform::sdl {

struct SoundRecord {
    bool playing = false;
    int sound_id = 0;
    bool looping = false;
    bool paused = false;
};

class SdlSound : public SoundOutput {
public:
    // `sound_path` gives the file of a sound id, or an empty string when
    // there is none. With `audible` false nothing reaches the mixer.
    SdlSound(std::function<std::string(int)> sound_path, bool audible);
    ~SdlSound() override;
    SdlSound(const SdlSound&) = delete;
    SdlSound& operator=(const SdlSound&) = delete;

    void play(int sound_id, int priority, bool looping) override;
    void stop_all() override;
    void pause_all() override;
    void resume_all() override;

    // What is playing now: a one-shot sound that has run out no longer counts.
    SoundRecord now_playing() const;
    bool audible() const { return audible_; }

private:
    std::function<std::string(int)> sound_path_;
    bool audible_;
    // The music streams from its file; it is freed when stopped.
    Mix_Music* music_ = nullptr;
    SoundRecord record_;
    std::set<int> complained_;
};

}  // namespace platform::sdl
