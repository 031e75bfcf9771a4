// The return sequence from a shown hadith to the list, run by a release on
// hadith_selection and by the swipe controller's back key.
#include "reader/return_to_list.h"

#include <string>

#include "content/catalogue.h"
#include "reader/bar.h"
#include "reader/list.h"
#include "reader/reader_ops.h"
#include "scene/scene.h"

namespace reader {

namespace {

const char* const tour_elements[] = {"tool_tip_pointer", "tool_tip_loop", "tool_tip_stop", "tool_tip_play",
                                     "tool_tip_previous", "tool_tip_next", "tool_tip_pause"};
const char* const multi_part_first_parts[] = {"hadith02_pg1_en", "hadith04_pg1_en", "hadith19_pg1_en",
                                              "hadith24_pg1_en", "hadith25_pg1_en", "hadith29_pg1_en",
                                              "hadith02_pg1_ar", "hadith24_pg1_ar", "hadith29_pg1_ar"};

// A return during the opening: the countdown that would create a swipe
// controller over the list is cancelled, and a page still sliding in (not
// yet over the probe point) is taken away by name with the stoppers that
// wait for it, so that it does not come to rest over the list.
void cancel_opening(scene::Scene& scene, const content::Catalogue& catalogue, int hadith) {
    for (scene::Element* bar : scene.all_of("highlight")) bar->countdowns[0] = scene::Element::countdown_off;
    const content::HadithRecord* record = catalogue.find(hadith);
    if (!record) return;
    const scene::Element* first = scene.find(record->arabic_parts.front());
    if (!first || first->speed == 0) return;
    for (const std::string& part : record->arabic_parts) scene.remove_kind(part);
    scene.remove_kind("stopper");
}

void return_to_list(scene::Scene& scene, core::Services& s, bool by_back_key) {
    core::AppState& state = s.state;
    const int n = state.hadith;

    cancel_opening(scene, s.catalogue, n);

    // The tour goes; tool_tip stays, so it starts again with the next hadith.
    for (const char* kind : tour_elements) scene.remove_kind(kind);
    // The translation control offers the English page when it next comes on.
    scene.change_kind_all("arabic_trans", "eng_trans");
    // The stopper that waits for the next opening.
    scene.create("stopper", stopper_x, 0);
    // However far a page in parts is scrolled, its first part comes back over the probe point.
    for (const char* kind : multi_part_first_parts) {
        for (scene::Element* part : scene.all_of(kind)) part->y = 0;
    }
    // The shown page goes; its lower parts follow in the next frame.
    remove_at_probe(scene);
    // With the list already showing, the back key leaves for the menu
    // (after the frame; the steps below still run).
    if (by_back_key && scene.exists(content::list_button(content::first_hadith))) scene.go_to("menu");
    // The list and whatever else was off comes back; the player is put away.
    scene.set_all_active(true);
    scene.set_active("eng_trans_decoy", false);
    for (const char* kind : {"eng_trans", "arabic_trans", "hadith_selection", "pause", "stop", "btn_play_all",
                             "btn_play_previous", "btn_play_next"})
        scene.set_active(kind, false);
    // The next opening creates a new loop pair.
    scene.remove_kind("btn_loop");
    scene.remove_kind("btn_loop_faded");
    // The favourite control out of sight.
    move_favourite_control(scene, favourite_offset);
    // Play, pause and stop greyed out of sight; previous and next greyed.
    for (const char* kind : {"btn_play_faded", "pause_faded", "stop_faded"}) scene.set_visible(kind, false);
    for (const char* kind : {"btn_play_previous_faded", "btn_play_next_faded"}) scene.set_visible(kind, true);
    // The next opening is an ordinary one, and nothing sounds in list mode.
    state.favourite_selected = 0;
    s.sound.stop_all();
    state.paused = 0;
    state.audio_playing = 0;
    remove_segment_overlays(scene, s.catalogue, n);
    scene.release_textures();
    state.hadith = 0;
    // Its creation clears hadith and selected_btn as well.
    scene.create("btn_controller", stopper_x, 0);
    // On the back key this is the element whose handler is running.
    scene.remove_kind("swipe_controller");
}

}  // namespace

void register_return_to_list(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    registry.of("hadith_selection").released_on.push_back(
        [s](scene::Scene& scene, scene::Element&) {
            // During a favourite's hand-over the list is still showing: a return
            // then would take away the list button at the probe point.
            if (favourite_hand_over_pending(scene, s->state)) return;
            return_to_list(scene, *s, false);
        });
    registry.of("swipe_controller").back_key.push_back(
        [s](scene::Scene& scene, scene::Element&) { return_to_list(scene, *s, true); });
}

}  // namespace reader
