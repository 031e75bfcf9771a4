#include "reader/return_to_list.h"

#include <string>

#include "bar/bar.h"
#include "content/rules.h"
#include "player/player.h"
#include "reader/kinds.h"
#include "reader/opening.h"
#include "reader/pages.h"
#include "tour/tour.h"

namespace reader {

namespace {

// A page still sliding in (not yet over the probe point) during the opening
// is taken away by name with the stoppers that wait for it, so that it does
// not come to rest over the list.
void remove_sliding_page(scene::Scene& scene, const content::Catalogue& catalogue, int hadith) {
    const content::HadithRecord* record = catalogue.find(hadith);
    if (!record) return;
    const scene::Element* first = scene.find(record->arabic_parts.front());
    if (!first || first->speed == 0) return;
    for (const std::string& part : record->arabic_parts) scene.remove_kind(part);
    scene.remove_kind(kind::stopper);
}

}  // namespace

void return_to_list(scene::Scene& scene, core::Services& s, bool by_back_key) {
    core::AppState& state = s.state;
    const int n = state.hadith;

    cancel_opening(scene);
    remove_sliding_page(scene, s.catalogue, n);

    tour::cut_short(scene);
    // The translation control offers the English page when it next comes on.
    bar::offer_english(scene);
    // The stopper that waits for the next opening.
    scene.create(kind::stopper, content::stopper_x, 0);
    // However far a page in parts is scrolled, its first part comes back over the probe point.
    for (const std::string& first : s.catalogue.multi_part_first_parts()) {
        for (scene::Element* part : scene.all_of(first)) part->y = 0;
    }
    // The shown page goes; its lower parts follow in the next frame.
    remove_at_probe(scene);
    // With the list already showing, the back key leaves for the menu
    // (after the frame; the steps below still run).
    if (by_back_key && scene.exists(content::list_button(content::first_hadith))) scene.go_to(content::screen::menu);
    // The list and whatever else was off comes back; the player is put away.
    scene.set_all_active(true);
    bar::apply(scene, bar::Mode::list_after_hadith, state);
    // The next opening is an ordinary one, and nothing sounds in list mode.
    state.favourite_selected = false;
    player::silence(s);
    player::remove_segment_overlays(scene, s.catalogue, n);
    scene.release_textures();
    state.hadith = 0;
    // Its creation clears hadith and selected_btn as well.
    scene.create(kind::btn_controller, content::stopper_x, 0);
    // On the back key this is the element whose handler is running.
    scene.remove_kind(kind::swipe_controller);
}

void register_return_to_list(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    registry.of(bar::kind::hadith_selection)
        .on(scene::Event::released_on, [s](scene::Scene& scene, scene::Element&) {
            // During a favourite's hand-over the list is still showing: a return
            // then would take away the list button at the probe point.
            if (hand_over_pending(scene, s->state)) return;
            return_to_list(scene, *s, false);
        });
}

}  // namespace reader
