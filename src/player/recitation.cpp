// The full recitation: play, pause, stop, the loop pair and the
// end-of-recitation countdown that stands in for asking the sound output.
#include "player/player.h"

#include "bar/bar.h"
#include "player/parts.h"

namespace player {

namespace {

using bar::Mode;

void play(scene::Scene& scene, core::Services& s) {
    core::AppState& state = s.state;
    // Before a favourite is shown the bar is on as laid out; a recitation of
    // no hadith would leave audio_playing set, and the first real play would
    // then resume nothing instead of starting.
    if (!content::Catalogue::valid(state.hadith)) return;
    bar::apply(scene, Mode::sounding, state);
    if (!state.paused && !state.audio_playing) {
        s.sound.play(state.hadith, core::sound_priority, state.loop);
    } else {
        // Continues a paused full recitation or a paused segment where it stopped.
        s.sound.resume_all();
    }
    // paused and timer stay: a resumed recitation counts on from where it halted.
    state.audio_playing = true;
}

void pause(scene::Scene& scene, core::Services& s) {
    core::AppState& state = s.state;
    if (!state.audio_playing) return;
    s.sound.pause_all();
    state.paused = true;
    state.audio_playing = false;
    bar::apply(scene, Mode::paused, state);
}

void stop(scene::Scene& scene, core::Services& s) {
    core::AppState& state = s.state;
    // As for play: before a favourite is shown nothing sounds to be stopped,
    // and the bar is left for the hand-over to set.
    if (!content::Catalogue::valid(state.hadith)) return;
    silence(s);
    state.timer = state.hadith_length;
    bar::apply(scene, Mode::idle, state);
    remove_segment_overlays(scene, s.catalogue, state.hadith);
    // playing stays, so the next step continues from the last segment played.
}

// The loop pair lies at one place; the pressed face hands over to the other.
// It can be pressed only in Idle and while the English page is shown.
void set_loop(scene::Scene& scene, core::Services& s, bool loop) {
    const Mode mode = scene.exists(bar::kind::arabic_trans) ? Mode::english : Mode::idle;
    s.state.loop = loop;
    s.settings.save_loop(loop);
    bar::apply(scene, mode, s.state);
}

}  // namespace

void silence(core::Services& s) {
    s.sound.stop_all();
    s.state.paused = false;
    s.state.audio_playing = false;
}

void end_countdown_frame(scene::Scene& scene, core::AppState& state) {
    if (state.loop) return;
    // A controller with no hadith shown has no recitation to end.
    if (!content::Catalogue::valid(state.hadith)) return;
    // Only sounding frames count: pause is active exactly while something sounds.
    if (scene.exists(bar::kind::pause)) state.timer -= 1;
    if (state.timer < end_window_low || state.timer > end_window_high) return;
    // The one-shot recitation has ended by now (the length has a second to
    // spare), so no sound is stopped and no overlay removed.
    state.paused = false;
    state.audio_playing = false;
    bar::apply(scene, Mode::idle, state);
    state.timer = state.hadith_length;
}

void register_recitation(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    using scene::Element;
    using scene::Event;
    using scene::Scene;

    registry.of(bar::kind::btn_play_all)
        .on(Event::created, [s](Scene&, Element&) { s->state.reset_for_reader(); })
        .on(Event::pressed_on, [s](Scene& scene, Element&) { play(scene, *s); });
    registry.of(bar::kind::pause).on(Event::pressed_on, [s](Scene& scene, Element&) { pause(scene, *s); });
    registry.of(bar::kind::stop).on(Event::pressed_on, [s](Scene& scene, Element&) { stop(scene, *s); });
    registry.of(bar::kind::btn_loop).on(Event::pressed_on, [s](Scene& scene, Element&) { set_loop(scene, *s, false); });
    registry.of(bar::kind::btn_loop_faded)
        .on(Event::pressed_on, [s](Scene& scene, Element&) { set_loop(scene, *s, true); });
}

void register_player(scene::BehaviourRegistry& registry, core::Services& services) {
    register_recitation(registry, services);
    register_segments(registry, services);
}

}  // namespace player
