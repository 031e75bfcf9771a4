// Swipe navigation: the swipe controller's press and release x, the swipe
// test, and the swipe that ends the shown hadith and slides its neighbour in.
#include "reader/swipe.h"

#include "content/catalogue.h"
#include "reader/reader_ops.h"
#include "scene/scene.h"

namespace reader {

namespace {

enum class Swipe { none, previous, next };

Swipe swipe_test(double press_x, double release_x, int hadith) {
    // With no hadith shown (a controller left over in list mode) there is no
    // neighbour to bring in.
    if (!content::Catalogue::valid(hadith)) return Swipe::none;
    if (release_x > press_x && release_x - press_x > swipe_distance && hadith != content::first_hadith)
        return Swipe::previous;
    if (release_x < press_x && press_x - release_x > swipe_distance && hadith != content::last_hadith)
        return Swipe::next;
    return Swipe::none;
}

// A first Arabic part still on its way in: swiping then could leave it
// sliding off the screen with `hadith` naming it, so swipes wait for it. A
// part created one screen width off to the side in this very frame, not yet
// moved, counts as on its way in; a part already beyond the screen no longer
// holds them back.
bool page_sliding_in(const scene::Scene& scene, const content::Catalogue& catalogue) {
    const double w = scene.width();
    for (const scene::Element* e : scene.elements()) {
        if (e->active() && e->speed != 0 && e->x >= -w && e->x <= w &&
            catalogue.hadith_of_arabic_first_part(e->kind()) != 0)
            return true;
    }
    return false;
}

void swipe(scene::Scene& scene, scene::Element& controller, core::Services& s, Swipe direction) {
    core::AppState& state = s.state;
    const int n = state.hadith;
    const double w = scene.width();

    player_controls_to_rest(scene, state);

    s.sound.stop_all();
    state.paused = 0;
    state.audio_playing = 0;
    state.just_swiped = 1;

    scene.create("stopper", direction == Swipe::previous ? w : stopper_x, 0);

    remove_at_probe(scene);

    controller.field("press_x") = 0;
    controller.field("release_x") = 0;

    scene.change_kind_all("arabic_trans", "eng_trans");

    // A page in parts scrolled far enough up has a lower part, not its first
    // part, at the probe point: its first parts go by name.
    remove_segment_overlays(scene, s.catalogue, n);
    if (s.catalogue.is_multi_part_english(n)) scene.remove_kind(s.catalogue.english_first_part(n));
    if (s.catalogue.is_multi_part_arabic(n)) scene.remove_kind(s.catalogue.arabic_first_part(n));

    if (direction == Swipe::previous) {
        bring_in_arabic(scene, s.catalogue, n - 1, -w, slide_speed, 0);
    } else {
        bring_in_arabic(scene, s.catalogue, n + 1, w, slide_speed, 180);
    }
}

}  // namespace

void register_swipe(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    scene::Behaviour& controller = registry.of("swipe_controller");

    controller.created.push_back([](scene::Scene& scene, scene::Element& self) {
        self.field("press_x") = scene.touch_x();
        self.field("release_x") = 0;
    });
    controller.pressed_anywhere.push_back(
        [](scene::Scene& scene, scene::Element& self) { self.field("press_x") = scene.touch_x(); });
    controller.released_anywhere.push_back([s](scene::Scene& scene, scene::Element& self) {
        self.field("release_x") = scene.touch_x();
        if (page_sliding_in(scene, s->catalogue)) return;
        const Swipe direction = swipe_test(self.field("press_x"), self.field("release_x"), s->state.hadith);
        if (direction != Swipe::none) swipe(scene, self, *s, direction);
    });
}

}  // namespace reader
