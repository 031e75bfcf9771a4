#include "reader/reader.h"

#include "bar/bar.h"
#include "reader/list.h"
#include "reader/opening.h"
#include "reader/pages.h"
#include "reader/return_to_list.h"
#include "reader/swipe.h"
#include "reader/translation.h"

namespace reader {

void register_reader(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    // Runs once every element of the layout exists and has been created.
    registry.on_screen_entered(content::screen::reader, [s](scene::Scene& scene) {
        s->state.reset_for_reader();
        // With the tour done, the real translation control is used from the start.
        if (!s->state.tool_tip) bar::use_real_translation_control(scene);
        // Opened from the favourites screen, the bar stays as laid out until
        // the favourite's hand-over sets it to Idle.
        if (!s->state.favourite_selected) bar::apply(scene, bar::Mode::list_first_opening, s->state);
    });

    register_list(registry, services);
    register_opening(registry, services);
    register_pages(registry, services);
    register_swipe(registry, services);
    register_return_to_list(registry, services);
    register_translation(registry, services);

    // What the reader's layout must place besides the bar: the stopper waiting
    // for the first opening, the list, and the two helpers of the list mode.
    const std::string_view reader = content::screen::reader;
    registry.require_in_layout(reader, kind::stopper);
    for (int n = content::first_hadith; n <= content::last_hadith; ++n)
        registry.require_in_layout(reader, content::list_button(n));
    for (std::string_view k : {kind::highlight, kind::btn_controller, kind::favourite_selected})
        registry.require_in_layout(reader, k);
}

}  // namespace reader
