#include "reader/swipe.h"

#include "bar/bar.h"
#include "content/rules.h"
#include "player/player.h"
#include "reader/kinds.h"
#include "reader/pages.h"
#include "reader/return_to_list.h"
#include "scene/scene.h"
#include "tour/tour.h"

namespace reader {

namespace {

using scene::Element;
using scene::Event;
using scene::Scene;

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

void swipe(Scene& scene, Element& controller, core::Services& s, Swipe direction) {
    core::AppState& state = s.state;
    const int n = state.hadith;
    const double w = scene.width();

    bar::apply(scene, bar::Mode::idle, state);
    player::silence(s);
    state.just_swiped = true;

    scene.create(kind::stopper, direction == Swipe::previous ? w : content::stopper_x, 0);

    remove_at_probe(scene);

    controller.data<SwipeTouch>() = {};

    bar::offer_english(scene);

    // A page in parts scrolled far enough up has a lower part, not its first
    // part, at the probe point: its first parts go by name.
    player::remove_segment_overlays(scene, s.catalogue, n);
    if (s.catalogue.is_multi_part_english(n)) scene.remove_kind(s.catalogue.english_first_part(n));
    if (s.catalogue.is_multi_part_arabic(n)) scene.remove_kind(s.catalogue.arabic_first_part(n));

    if (direction == Swipe::previous) {
        bring_in_arabic(scene, s.catalogue, n - 1, -w, slide_speed, moving_right);
    } else {
        bring_in_arabic(scene, s.catalogue, n + 1, w, slide_speed, moving_left);
    }
}

}  // namespace

void register_swipe(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    registry.define(kind::swipe_controller, core::layer::page, false)
        .on(Event::created,
            [s](Scene& scene, Element& self) {
                self.data<SwipeTouch>() = {scene.touch_x(), 0};
                tour::start_if_due(scene, s->state);
            })
        .on(Event::every_frame, [s](Scene& scene, Element&) { player::end_countdown_frame(scene, s->state); })
        .on(Event::pressed_anywhere,
            [](Scene& scene, Element& self) { self.data<SwipeTouch>().press_x = scene.touch_x(); })
        .on(Event::released_anywhere,
            [s](Scene& scene, Element& self) {
                SwipeTouch& touch = self.data<SwipeTouch>();
                touch.release_x = scene.touch_x();
                // A first Arabic part still on its way in could be left sliding
                // off the screen with `hadith` naming it: swipes wait for it.
                if (page_sliding_in(scene, s->catalogue)) return;
                const Swipe direction = swipe_test(touch.press_x, touch.release_x, s->state.hadith);
                if (direction != Swipe::none) swipe(scene, self, *s, direction);
            })
        .on(Event::back_key, [s](Scene& scene, Element&) { return_to_list(scene, *s, true); });
}

}  // namespace reader
