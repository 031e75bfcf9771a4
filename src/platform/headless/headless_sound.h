// Headless sound backend: keeps what would be sounding and a log of every call.
// Implements: play once or looping, stop, pause and resume of the whole output.
// Lacks: audio; a one-shot sound never ends by itself here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/sound.h"

namespace platform::headless {

struct PlayingSound {
    int sound_id = 0;
    int priority = 0;
    bool looping = false;
    bool paused = false;
};

class HeadlessSound : public SoundOutput {
public:
    void play(int sound_id, int priority, bool looping) override;
    void stop_all() override;
    void pause_all() override;
    void resume_all() override;

    const std::vector<PlayingSound>& playing() const { return playing_; }
    // The sounds not paused.
    int sounding_count() const;
    // Every call, as text ("play 701 10 loop", "stop", "pause", "resume").
    const std::vector<std::string>& log() const { return log_; }
    // Sound ids of every play call, in order.
    std::vector<int> played_ids() const;
    void clear_log() { log_.clear(); plays_.clear(); }

private:
    std::vector<PlayingSound> playing_;
    std::vector<std::string> log_;
    std::vector<int> plays_;
};

}  // namespace platform::headless
