/*
 * Keeps the current sounds apart from the history: stopping empties the first, while the log and
 * the played ids stay until clear_log.
 */
#include "platform/headless/headless_sound.h"

namespace platform::headless {

void HeadlessSound::play(int sound_id, int priority, bool looping) {
    playing_.push_back({sound_id, priority, looping, false});
    plays_.push_back(sound_id);
    log_.push_back("play " + std::to_string(sound_id) + " " + std::to_string(priority) + (looping ? " loop" : " once"));
}

void HeadlessSound::stop_all() {
    playing_.clear();
    log_.push_back("stop");
}

void HeadlessSound::pause_all() {
    // Only sounds already in the list are paused; one played afterwards starts unpaused and counts
    // as sounding.
    for (auto& s : playing_) s.paused = true;
    log_.push_back("pause");
}

void HeadlessSound::resume_all() {
    for (auto& s : playing_) s.paused = false;
    log_.push_back("resume");
}

int HeadlessSound::sounding_count() const {
    int n = 0;
    for (const auto& s : playing_) n += !s.paused;
    return n;
}

std::vector<int> HeadlessSound::played_ids() const { return plays_; }

}  // namespace platform::headless
