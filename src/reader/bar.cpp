// Control bar moves shared by the reader's handlers.
#include "reader/bar.h"

#include "content/catalogue.h"
#include "core/services.h"

namespace reader {

// The move is relative, so shifts add up: the +500 of set_list_first_opening needs exactly one
// -500 from set_idle_from_list to bring the control back to its place.
void move_favourite_control(scene::Scene& scene, double dy) {
    for (const char* form : favourite_forms) {
        if (scene.count(form) == 1) scene.move_kind_by(form, 0, dy);
    }
}

// Both faces are created on the same spot, so only one may stay active. A play control at x 300
// with width 80 puts them at x 220, level with it; without a play control they land at 0, 0. A
// call adds a new pair and removes no earlier one.
void create_loop_pair(scene::Scene& scene, const core::AppState& state) {
    const scene::Element* play = scene.find("btn_play_all");
    const double x = play ? play->x - play->width : 0;
    const double y = play ? play->y : 0;
    scene.create("btn_loop", x, y);
    scene.create("btn_loop_faded", x, y);
    // With loop on, the faded face goes off and btn_loop stays; with loop off it is the reverse.
    scene.set_active(state.loop == 1 ? "btn_loop_faded" : "btn_loop", false);
}

void set_list_first_opening(scene::Scene& scene) {
    for (const char* kind : placeholders) scene.set_visible(kind, false);
    for (const char* kind : player_controls) scene.set_active(kind, false);
    for (const char* kind : {"hadith_selection", "eng_trans_decoy", "eng_trans"}) scene.set_active(kind, false);
    move_favourite_control(scene, favourite_offset);
}

// Brings back what set_list_first_opening took away, except stop and pause, of which only the
// placeholders show.
void set_idle_from_list(scene::Scene& scene, const core::AppState& state) {
    for (const char* kind : {"btn_play_all", "btn_play_next", "btn_play_previous", "hadith_selection"})
        scene.set_active(kind, true);
    for (const char* kind : translation_forms) scene.set_active(kind, true);
    move_favourite_control(scene, -favourite_offset);
    create_loop_pair(scene, state);
    scene.set_active("stop", false);
    scene.set_active("pause", false);
    for (const char* kind : placeholders) scene.set_visible(kind, true);
}

// Placeholders get a layer apart from the controls because each shares its control's place, and
// the layer settles which is drawn on top.
void assign_reader_layers(scene::BehaviourRegistry& registry) {
    namespace layer = core::layer;
    registry.of("base").layer = layer::bar;
    for (const char* kind : placeholders) registry.of(kind).layer = layer::placeholder;
    for (const char* kind : player_controls) registry.of(kind).layer = layer::control;
    for (const char* kind : favourite_forms) registry.of(kind).layer = layer::control;
    for (const char* kind : translation_forms) registry.of(kind).layer = layer::control;
    for (const char* kind : {"btn_loop", "btn_loop_faded", "hadith_selection", "btn_menu"})
        registry.of(kind).layer = layer::control;
    for (int n = content::first_hadith; n <= content::last_hadith; ++n)
        registry.of(content::list_button(n)).layer = layer::list;
    registry.of("highlight").layer = layer::selection;
}

}  // namespace reader
