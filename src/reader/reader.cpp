// The reader screen: its set-up on every entry, and the registration of the
// list, page and swipe behaviours that live on it.
#include "reader/reader.h"

#include "reader/bar.h"
#include "reader/list.h"
#include "reader/pages.h"
#include "reader/swipe.h"

namespace reader {

void register_reader(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    assign_reader_layers(registry);

    // Runs once every element of the layout exists and has been created.
    registry.on_screen_entered("reader", [s](scene::Scene& scene) {
        s->state.reset_for_reader();
        // With the tour done, the real translation control is used from the start.
        if (s->state.tool_tip == 0) scene.change_kind_all("eng_trans_decoy", "eng_trans");
        // Opened from the favourites screen, the bar stays as laid out until
        // the favourite's hand-over sets it to Idle.
        if (s->state.favourite_selected == 0) set_list_first_opening(scene);
    });

    register_list(registry, services);
    register_pages(registry, services);
    register_swipe(registry, services);
}

}  // namespace reader
