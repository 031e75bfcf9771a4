// Sound in the browser, through Web Audio: one sound at a time, fetched by
// URL and decoded by the page, a looping segment repeated sample for sample;
// paused and resumed where it stopped.
#pragma once

#include <functional>
#include <string>

#include "platform/sound.h"

namespace platform::web {

// What plays, as the shots record it.
struct SoundRecord {
    bool playing = false;
    int sound_id = 0;
    bool looping = false;
    bool paused = false;
};

// A sound id's file as the page fetches it: its URL (empty when the pack has
// none) and its length, where the pack's index gives it.
struct SoundFile {
    std::string url;
    long long frames = 0;
    int rate = 0;
};

class WebSound : public SoundOutput {
public:
    explicit WebSound(std::function<SoundFile(int)> sound_file);

    void play(int sound_id, int priority, bool looping) override;
    void stop_all() override;
    void pause_all() override;
    void resume_all() override;

    // The sound playing now: none once a one-shot sound has run out.
    SoundRecord now_playing() const;

private:
    std::function<SoundFile(int)> sound_file_;
    SoundRecord record_;
};

}  // namespace platform::web
