// A new platform's sound, to fill in: the app plays one sound at a time (the
// full recitation or a segment, once or looping) and asks nothing back.
// Implements: nothing yet (silent). Lacks: everything.
#pragma once

#include "platform/sound.h"

namespace platform::template_backend {

class TemplateSound : public SoundOutput {
public:
    // Start the pack's sounds/ID.ogg or ID.wav, replacing what plays; loop it
    // without a gap when `looping` (segments loop); a missing sound stays
    // silent. Phones allow sound only from a touch's own handler: make the
    // device there, not in a frame.
    void play(int sound_id, int priority, bool looping) override { (void)sound_id, (void)priority, (void)looping; }
    void stop_all() override {}
    // Pause where it is, and resume from there.
    void pause_all() override {}
    void resume_all() override {}
};

}  // namespace platform::template_backend
