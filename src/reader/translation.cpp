// The translation control's two faces, eng_trans and arabic_trans: a tap that
// began on the control swaps the shown page for the other language's.
#include "reader/translation.h"

#include <string>

#include "content/catalogue.h"
#include "reader/reader_ops.h"
#include "scene/scene.h"

namespace reader {

namespace {

void show_english(scene::Scene& scene, scene::Element& control, core::Services& s) {
    core::AppState& state = s.state;
    const int n = state.hadith;
    const content::HadithRecord* record = s.catalogue.find(n);
    if (!record) return;

    for (const char* kind : {"btn_play_all", "btn_play_previous", "btn_play_next", "stop", "pause"})
        scene.set_active(kind, false);
    scene.set_active(state.loop == 1 ? "btn_loop" : "btn_loop_faded", true);

    s.sound.stop_all();
    state.paused = 0;
    state.audio_playing = 0;

    remove_segment_overlays(scene, s.catalogue, n);
    scene.release_textures();
    // A page still sliding in may not cover the probe point yet.
    const scene::Element* first = scene.find(record->arabic_parts.front());
    const bool sliding = first && first->speed != 0;
    remove_at_probe(scene);
    // A scrolled page in parts may have a lower part at the probe point; a
    // sliding page goes by name too, with the stopper that waits for it.
    if (record->arabic_parts.size() > 1 || sliding) {
        for (const std::string& part : record->arabic_parts) scene.remove_kind(part);
    }
    if (sliding) scene.remove_kind("stopper");
    scene.create(record->english_parts.front(), 0, 0);

    scene.change_kind(control, "arabic_trans");
    control.field("btn_pressed") = 0;
}

void show_arabic(scene::Scene& scene, scene::Element& control, core::Services& s) {
    const int n = s.state.hadith;
    const content::HadithRecord* record = s.catalogue.find(n);
    if (!record) return;

    // stop, pause and the loop control stay as they are: the bar is Idle.
    for (const char* kind : {"btn_play_all", "btn_play_previous", "btn_play_next"}) scene.set_active(kind, true);
    remove_at_probe(scene);
    if (record->english_parts.size() > 1) {
        for (const std::string& part : record->english_parts) scene.remove_kind(part);
    }
    bring_in_arabic(scene, s.catalogue, n, 0);

    scene.change_kind(control, "eng_trans");
    control.field("btn_pressed") = 0;
}

using Switch = void (*)(scene::Scene&, scene::Element&, core::Services&);

// The pressed flag of a face: set by a press on it, cleared by any release
// after the release on the control has been handled.
void add_face(scene::Behaviour& face, core::Services* s, Switch on_tap, bool drops_textures) {
    face.created.push_back([drops_textures](scene::Scene& scene, scene::Element& self) {
        self.field("btn_pressed") = 0;
        if (drops_textures) scene.release_textures();
    });
    face.pressed_on.push_back([](scene::Scene&, scene::Element& self) { self.field("btn_pressed") = 1; });
    face.released_on.push_back([s, on_tap](scene::Scene& scene, scene::Element& self) {
        if (self.field("btn_pressed") == 1) on_tap(scene, self, *s);
    });
    face.released_anywhere.push_back([](scene::Scene&, scene::Element& self) { self.field("btn_pressed") = 0; });
}

}  // namespace

void register_translation(scene::BehaviourRegistry& registry, core::Services& services) {
    add_face(registry.of("eng_trans"), &services, show_english, false);
    add_face(registry.of("arabic_trans"), &services, show_arabic, true);
}

}  // namespace reader
