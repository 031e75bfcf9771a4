/*
 * Plays one sound at a time through the page and keeps a record of it, which decides whether a
 * later stop, pause or resume reaches the page at all.
 */
#include "platform/web/web_sound.h"

#include "platform/web/browser.h"

namespace platform::web {

WebSound::WebSound(std::function<SoundFile(int)> sound_file) : sound_file_(std::move(sound_file)) {}

void WebSound::play(int sound_id, int, bool looping) {
    // Comes before the lookup, so an id without a file still silences the previous sound and
    // leaves the record empty.
    stop_all();
    const SoundFile file = sound_file_(sound_id);
    if (file.url.empty()) return;
    record_ = {true, sound_id, looping, false};
    web_sound_play(file.url.c_str(), looping, static_cast<double>(file.frames), file.rate);
}

void WebSound::stop_all() {
    if (record_.playing) web_sound_stop();
    record_ = {};
}

void WebSound::pause_all() {
    // A one-shot sound that has run out is over, not paused.
    if (record_.playing && web_sound_ended()) stop_all();
    if (!record_.playing) return;
    record_.paused = true;
    web_sound_pause();
}

void WebSound::resume_all() {
    if (!record_.playing) return;
    record_.paused = false;
    web_sound_resume();
}

SoundRecord WebSound::now_playing() const {
    // A sound that has run out is reported as none, but record_ keeps it until the next play, stop
    // or pause.
    if (record_.playing && !record_.paused && web_sound_ended()) return {};
    return record_;
}

}  // namespace platform::web
