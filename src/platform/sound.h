// Sound output: one start operation and three whole-output operations.
// No handle to a started sound is kept, and nobody asks whether one still plays.
#pragma once

namespace platform {

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Starts the sound asset with this sound id; a missing asset stays silent.
    virtual void play(int sound_id, int priority, bool looping) = 0;
    virtual void stop_all() = 0;
    virtual void pause_all() = 0;
    virtual void resume_all() = 0;
};

}  // namespace platform
