// Handlers of the play, pause, stop and loop controls, all acting on the press.
#include "player/recitation.h"

#include "content/catalogue.h"
#include "reader/reader_ops.h"

namespace player {

namespace {

void play(scene::Scene& scene, core::Services& s) {
    core::AppState& state = s.state;
    // Before a favourite is shown the bar is on as laid out; a recitation of
    // no hadith would leave audio_playing set, and the first real play would
    // then resume nothing instead of starting.
    if (!content::Catalogue::valid(state.hadith)) return;
    set_sounding(scene);
    if (state.paused == 0 && state.audio_playing == 0) {
        s.sound.play(state.hadith, core::sound_priority, state.loop == 1);
    } else {
        // Continues a paused full recitation or a paused segment where it stopped.
        s.sound.resume_all();
    }
    // paused and timer stay: a resumed recitation counts on from where it halted.
    state.audio_playing = 1;
}

void pause(scene::Scene& scene, core::Services& s) {
    core::AppState& state = s.state;
    if (state.audio_playing != 1) return;
    s.sound.pause_all();
    state.paused = 1;
    state.audio_playing = 0;
    scene.set_active("pause", false);
    scene.set_active("btn_play_all", true);
}

void stop(scene::Scene& scene, core::Services& s) {
    core::AppState& state = s.state;
    // As for play: before a favourite is shown nothing sounds to be stopped,
    // and the bar is left for the hand-over to set.
    if (!content::Catalogue::valid(state.hadith)) return;
    s.sound.stop_all();
    state.paused = 0;
    state.audio_playing = 0;
    state.timer = state.hadith_length;
    scene.set_active("stop", false);
    scene.set_active("pause", false);
    scene.set_active("btn_play_all", true);
    scene.set_active(state.loop == 1 ? "btn_loop" : "btn_loop_faded", true);
    reader::remove_segment_overlays(scene, s.catalogue, state.hadith);
    // playing stays, so the next step continues from the last segment played.
}

// The loop control pair lies at one place; the pressed face hands over to the other.
void set_loop(scene::Scene& scene, core::Services& s, int loop) {
    s.state.loop = loop;
    s.settings.save_loop(loop);
    scene.set_active(loop == 1 ? "btn_loop" : "btn_loop_faded", true);
    scene.set_active(loop == 1 ? "btn_loop_faded" : "btn_loop", false);
}

}  // namespace

void set_sounding(scene::Scene& scene) {
    scene.set_active("stop", true);
    scene.set_active("pause", true);
    for (const char* kind : {"btn_play_all", "btn_loop", "btn_loop_faded"}) scene.set_active(kind, false);
}

void end_countdown_frame(scene::Scene& scene, core::AppState& state) {
    if (state.loop == 1) return;
    // A controller with no hadith shown has no recitation to end.
    if (!content::Catalogue::valid(state.hadith)) return;
    // Only sounding frames count: pause is active exactly while something sounds.
    if (scene.exists("pause")) state.timer -= 1;
    if (state.timer < end_window_low || state.timer > end_window_high) return;
    // The one-shot recitation has ended by now (the length has a second to
    // spare), so no sound is stopped and no overlay removed.
    state.paused = 0;
    state.audio_playing = 0;
    scene.set_active("btn_play_all", true);
    scene.set_active("pause", false);
    scene.set_active("stop", false);
    scene.set_active("btn_loop_faded", true);
    state.timer = state.hadith_length;
}

void register_recitation(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    using scene::Element;
    using scene::Scene;

    registry.of("btn_play_all").created.push_back([s](Scene&, Element&) { s->state.reset_for_reader(); });
    registry.of("btn_play_all").pressed_on.push_back([s](Scene& scene, Element&) { play(scene, *s); });
    registry.of("pause").pressed_on.push_back([s](Scene& scene, Element&) { pause(scene, *s); });
    registry.of("stop").pressed_on.push_back([s](Scene& scene, Element&) { stop(scene, *s); });
    registry.of("btn_loop").pressed_on.push_back([s](Scene& scene, Element&) { set_loop(scene, *s, 0); });
    registry.of("btn_loop_faded").pressed_on.push_back([s](Scene& scene, Element&) { set_loop(scene, *s, 1); });
    registry.of("swipe_controller").every_frame.push_back(
        [s](Scene& scene, Element&) { end_countdown_frame(scene, s->state); });
}

}  // namespace player
