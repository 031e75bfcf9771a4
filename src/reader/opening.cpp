/*
 * Runs the opening of a hadith as a chain of frame countdowns kept on scene elements. On reader
 * entry favourite_selected starts a short countdown, at whose end it either removes itself or
 * calls open_hadith with the favourite handed over. open_hadith clears the list away, brings in
 * the page and starts the opening countdown on the holder it is given; when that runs out,
 * opening_finished creates the swipe controller.
 */
#include "reader/opening.h"

#include "bar/bar.h"
#include "content/rules.h"
#include "reader/kinds.h"
#include "reader/list.h"
#include "reader/pages.h"

namespace reader {

namespace {

using scene::Element;
using scene::Event;
using scene::Scene;

constexpr int hand_over_slot = 1;
// The selection bar in the list also uses slot 0 for its opening, so cancel_opening can clear the
// same slot on either holder.
constexpr int opening_slot = 0;

void set_list_active(Scene& scene, bool active) {
    for (int n = content::first_hadith; n <= content::last_hadith; ++n)
        scene.set_active(content::list_button(n), active);
}

}  // namespace

void open_hadith(Scene& scene, core::Services& s, int hadith, Element& holder, int slot, int frames) {
    core::AppState& state = s.state;
    // A finger on the list keeps no title banner over the opened hadith.
    state.btn_pressed = 0;
    scene.remove_kind(kind::btn_controller);
    // The page comes in at y 0, while an earlier drag may have moved the stoppers to another
    // height.
    for (Element* stopper : scene.all_of(kind::stopper)) {
        stopper->x = content::stopper_x;
        stopper->y = 0;
    }
    for (Element* bar : scene.all_of(kind::highlight)) {
        bar->x = bar_park_x;
        bar->y = bar_park_y;
    }
    bar::apply(scene, bar::Mode::idle, state);
    set_list_active(scene, false);
    bring_in_arabic(scene, s.catalogue, hadith, scene.width(), slide_speed, moving_left);
    // With the choice cleared, a later release on the bar with no list button under it opens
    // nothing.
    state.selected_btn = 0;
    scene.release_textures();
    holder.countdowns[static_cast<std::size_t>(slot)] = frames;
}

void opening_finished(Scene& scene, const core::AppState& state) {
    if (!content::Catalogue::valid(state.hadith)) return;
    scene.create(kind::swipe_controller, swipe_controller_x, swipe_controller_y);
}

// Either kind may hold the running countdown, so both are cleared; the hand-over slot is left
// alone.
void cancel_opening(Scene& scene) {
    for (Element* e : scene.all_of(kind::highlight)) e->countdowns[opening_slot] = Element::countdown_off;
    for (Element* e : scene.all_of(kind::favourite_selected)) e->countdowns[opening_slot] = Element::countdown_off;
}

bool hand_over_pending(const Scene& scene, const core::AppState& state) {
    const Element* hand_over = scene.find(kind::favourite_selected);
    return state.favourite_selected && hand_over && hand_over->countdowns[hand_over_slot] > 0;
}

void register_opening(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    // On every reader entry; after an ordinary entry it removes itself.
    registry.define(kind::favourite_selected, core::layer::page, false)
        .on(Event::created, [](Scene&, Element& e) { e.countdowns[hand_over_slot] = hand_over_frames; })
        .on(scene::countdown_event(hand_over_slot),
            [s](Scene& scene, Element& e) {
                // The choice comes from selected_btn_temp because btn_controller zeroes
                // selected_btn when it is created. The element stays after opening a favourite,
                // since it carries the opening countdown.
                if (!s->state.favourite_selected) {
                    scene.remove(e);
                    return;
                }
                // Set while the countdowns run, so it counts from the next frame.
                open_hadith(scene, *s, s->state.selected_btn_temp, e, opening_slot, opening_countdown);
            })
        .on(scene::countdown_event(opening_slot),
            [s](Scene& scene, Element&) { opening_finished(scene, s->state); });
}

}  // namespace reader
