#include "reader/translation.h"

#include <string>

#include "bar/bar.h"
#include "player/player.h"
#include "reader/kinds.h"
#include "reader/pages.h"
#include "scene/scene.h"

namespace reader {

namespace {

using scene::Element;
using scene::Event;
using scene::Scene;

void show_english(Scene& scene, Element& control, core::Services& s) {
    core::AppState& state = s.state;
    const int n = state.hadith;
    const content::HadithRecord* record = s.catalogue.find(n);
    if (!record) return;

    bar::apply(scene, bar::Mode::english, state);
    player::silence(s);
    player::remove_segment_overlays(scene, s.catalogue, n);
    scene.release_textures();
    // A page still sliding in may not cover the probe point yet.
    const Element* first = scene.find(record->arabic_parts.front());
    const bool sliding = first && first->speed != 0;
    remove_at_probe(scene);
    // A scrolled page in parts may have a lower part at the probe point; a
    // sliding page goes by name too, with the stopper that waits for it.
    if (record->arabic_parts.size() > 1 || sliding) {
        for (const std::string& part : record->arabic_parts) scene.remove_kind(part);
    }
    if (sliding) scene.remove_kind(kind::stopper);
    scene.create(record->english_parts.front(), 0, 0);

    scene.change_kind(control, bar::kind::arabic_trans);
    control.data<PressFlag>().btn_pressed = false;
}

void show_arabic(Scene& scene, Element& control, core::Services& s) {
    const int n = s.state.hadith;
    const content::HadithRecord* record = s.catalogue.find(n);
    if (!record) return;

    bar::apply(scene, bar::Mode::idle, s.state);
    remove_at_probe(scene);
    if (record->english_parts.size() > 1) {
        for (const std::string& part : record->english_parts) scene.remove_kind(part);
    }
    bring_in_arabic(scene, s.catalogue, n, 0);

    scene.change_kind(control, bar::kind::eng_trans);
    control.data<PressFlag>().btn_pressed = false;
}

using Switch = void (*)(Scene&, Element&, core::Services&);

// The pressed flag of a face: set by a press on it, cleared by any release
// after the release on the control has been handled.
void add_face(scene::Behaviour& face, core::Services* s, Switch on_tap, bool drops_textures) {
    face.on(Event::created,
            [drops_textures](Scene& scene, Element& self) {
                self.data<PressFlag>().btn_pressed = false;
                if (drops_textures) scene.release_textures();
            })
        .on(Event::pressed_on, [](Scene&, Element& self) { self.data<PressFlag>().btn_pressed = true; })
        .on(Event::released_on,
            [s, on_tap](Scene& scene, Element& self) {
                if (self.data<PressFlag>().btn_pressed) on_tap(scene, self, *s);
            })
        .on(Event::released_anywhere, [](Scene&, Element& self) { self.data<PressFlag>().btn_pressed = false; });
}

}  // namespace

void register_translation(scene::BehaviourRegistry& registry, core::Services& services) {
    add_face(registry.of(bar::kind::eng_trans), &services, show_english, false);
    add_face(registry.of(bar::kind::arabic_trans), &services, show_arabic, true);
}

}  // namespace reader
