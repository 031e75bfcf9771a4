// SDL_mixer sound backend: one sound at a time, streamed from its file.
// Implements: play once or looping, stop, pause and resume of the whole
// output, and a record of what it is playing for scripted shots. Runs silent
// (keeping the same record) when there is no audio device. The device rests
// while nothing sounds: paused, its thread held still, so that a silent app
// does not wake for the buffers of silence it would otherwise play. Lacks: priorities;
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

// The device the mixer opened and started, 0 when none plays. The mixer does
// not say which it is; it is the only one this app opens, so the one playing.
SDL_AudioDeviceID mixer_device();

class SdlSound : public SoundOutput {
public:
    // Nothing has sounded for this long, the device rests: a sound paused
    // and resumed at once, or segments stepped through one after another,
    // keep it going, and what it was playing has played out.
    static constexpr double rest_after_ms = 1000;

    // `sound_path` gives the file of a sound id, or an empty string when
    // there is none. With `audible` false nothing reaches the mixer.
    // `device` is the mixer's open audio device, which rests while nothing
    // sounds (0: none to rest).
    SdlSound(std::function<std::string(int)> sound_path, bool audible, SDL_AudioDeviceID device = 0);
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

    // Whether a sound is heard now (started, not paused, not run out).
    bool sounding() const;
    // Called as time passes: once nothing has sounded for rest_after_ms, the
    // device rests until the next sound starts or resumes.
    void rest_when_silent(double now_ms);
    // When the device rests if nothing sounds meanwhile; infinity when it
    // rests already, there is none, or something sounds.
    double rest_due_ms() const;
    // The device is open and not resting: it wakes for every buffer it plays.
    bool device_awake() const { return device_ != 0 && !resting_; }

private:
    void wake_device();

    std::function<std::string(int)> sound_path_;
    bool audible_;
    // The music streams from its file; it is freed when stopped.
    Mix_Music* music_ = nullptr;
    SoundRecord record_;
    std::set<int> complained_;
    SDL_AudioDeviceID device_;
    bool resting_ = false;
    // When a sound was last heard (or the device woke); negative before the first call.
    double heard_ms_ = -1;
};

}  // namespace platform::sdl
