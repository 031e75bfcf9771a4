/*
 * Turns a reader mode into a state of the control bar by finding the mode's row in one constant
 * table and writing that row onto the scene's elements. Most of a row is set outright, so the
 * result does not depend on the mode before. The favourite control is the exception: it is moved
 * by a relative distance, and a flag on its element remembers whether it is already down. Changing
 * the translation control from one form to another is left to separate functions, and the kinds
 * used here are registered with their layers and layout requirements at the end.
 */
#include "bar/bar.h"

#include <stdexcept>

#include "content/content_pack.h"
#include "content/rules.h"
#include "core/services.h"

namespace bar {

namespace {

// Bare on and off fill the table's bool columns; L::off there is the loop pair's own enum value.
constexpr bool on = true;
constexpr bool off = false;

// Where the favourite control is, kept on the control itself: its forms
// share it as one element changing kind in place.
struct FavouritePlace {
    bool out_of_sight = false;
};

// Moves the favourite control out of sight or back by favourite_drop px,
// whichever form it has; a form is moved only when exactly one element of it
// exists.
void place_favourite_control(scene::Scene& scene, bool in_place) {
    for (std::string_view form : kind::favourite_forms) {
        if (scene.count(form) != 1) continue;
        FavouritePlace& place = scene.find(form)->data<FavouritePlace>();
        // The move is relative, so repeating it would push the control further each time. After
        // one drop the flag is true, and a second call with in_place false stops here.
        if (place.out_of_sight == !in_place) continue;
        scene.move_kind_by(form, 0, in_place ? -content::favourite_drop : content::favourite_drop);
        place.out_of_sight = !in_place;
    }
}

// btn_loop and btn_loop_faded, one play-control width left of btn_play_all.
void create_loop_pair(scene::Scene& scene) {
    const scene::Element* play = scene.find_any(kind::btn_play_all);
    // With the play control at x 200 and 60 wide, the pair goes to x 140; without a play control
    // it lands at 0, 0.
    const double x = play ? play->x - play->width : 0;
    const double y = play ? play->y : 0;
    scene.create(kind::btn_loop, x, y);
    scene.create(kind::btn_loop_faded, x, y);
}

void set_loop_pair(scene::Scene& scene, LoopPair pair, bool loop) {
    switch (pair) {
    case LoopPair::absent:
        scene.remove_kind(kind::btn_loop);
        scene.remove_kind(kind::btn_loop_faded);
        return;
    case LoopPair::matching:
        // Both elements are made and removed together, so finding btn_loop stands for the pair.
        // Both are made at one spot, hence exactly one is left active.
        if (!scene.find_any(kind::btn_loop)) create_loop_pair(scene);
        scene.set_active(loop ? kind::btn_loop : kind::btn_loop_faded, true);
        scene.set_active(loop ? kind::btn_loop_faded : kind::btn_loop, false);
        return;
    case LoopPair::off:
        scene.set_active(kind::btn_loop, false);
        scene.set_active(kind::btn_loop_faded, false);
        return;
    }
}

}  // namespace

// Built on the first call and kept for the program's life, so references to rows stay valid. The
// bool columns follow the order of player_controls; a control added there without a new column
// here reads as off.
const std::vector<Configuration>& configurations() {
    using L = LoopPair;
    using T = Translation;
    //                 play pause stop prev next         placeholders: play pause stop prev next
    static const std::vector<Configuration> table = {
        {Mode::list_first_opening, "list, first opening", {off, off, off, off, off}, {off, off, off, off, off},
         L::absent, false, T::inactive, false},
        {Mode::list_after_hadith, "list, after a hadith", {off, off, off, off, off}, {off, off, off, on, on},
         L::absent, false, T::inactive, false},
        {Mode::idle, "Idle", {on, off, off, on, on}, {on, on, on, on, on}, L::matching, true, T::offers_english, true},
        {Mode::sounding, "Sounding", {off, on, on, on, on}, {on, on, on, on, on}, L::off, true, T::offers_english,
         true},
        {Mode::paused, "Paused", {on, off, on, on, on}, {on, on, on, on, on}, L::off, true, T::offers_english, true},
        {Mode::english, "English", {off, off, off, off, off}, {on, on, on, on, on}, L::matching, true,
         T::offers_arabic, true},
        {Mode::as_laid_out, "favourite hand-over", {on, on, on, on, on}, {on, on, on, on, on}, L::absent, true,
         T::offers_english, true},
    };
    return table;
}

// Searches by mode, so the order of rows is free. A mode without a row throws, and apply looks its
// row up first, before it has touched the scene.
const Configuration& configuration(Mode mode) {
    for (const Configuration& c : configurations()) {
        if (c.mode == mode) return c;
    }
    throw std::logic_error("no configuration of the bar for this mode");
}

void apply(scene::Scene& scene, Mode mode, const core::AppState& state) {
    const Configuration& c = configuration(mode);
    for (std::size_t i = 0; i < player_controls.size(); ++i) {
        // In the paused row, index 1 makes pause inactive while pause_faded stays visible beneath
        // it.
        scene.set_active(player_controls[i].control, c.active[i]);
        scene.set_visible(player_controls[i].placeholder, c.placeholder_visible[i]);
    }
    set_loop_pair(scene, c.loop, state.loop);
    place_favourite_control(scene, c.favourite_in_place);
    // Every form gets the same activity, so offers_english and offers_arabic act alike here; the
    // form present decides the face.
    for (std::string_view form : kind::translation_forms) scene.set_active(form, c.translation != Translation::inactive);
    scene.set_active(kind::hadith_selection, c.list_control_active);
}

void offer_english(scene::Scene& scene) { scene.change_kind_all(kind::arabic_trans, kind::eng_trans); }

void use_real_translation_control(scene::Scene& scene) {
    scene.change_kind_all(kind::eng_trans_decoy, kind::eng_trans);
}

void define_kinds(scene::BehaviourRegistry& registry) {
    namespace layer = core::layer;
    registry.define(kind::base, layer::bar);
    for (const PlayerControl& p : player_controls) {
        registry.define(p.control, layer::control);
        registry.define(p.placeholder, layer::placeholder);
    }
    for (std::string_view k : {kind::btn_loop, kind::btn_loop_faded, kind::hadith_selection})
        registry.define(k, layer::control);
    for (std::string_view k : kind::favourite_forms) registry.define(k, layer::control);
    for (std::string_view k : kind::translation_forms) registry.define(k, layer::control);

    // The reader's layout places the bar; the loop pair is made when a hadith
    // opens, and the other forms of the two controls come by changing form.
    const std::string_view reader = content::screen::reader;
    registry.require_in_layout(reader, kind::base);
    for (const PlayerControl& p : player_controls) registry.require_in_layout(reader, p.placeholder);
    for (const PlayerControl& p : player_controls) registry.require_in_layout(reader, p.control);
    // Only the forms a layout starts with are required, not btn_favourite_1, eng_trans or
    // arabic_trans.
    for (std::string_view k : {kind::btn_favourite, kind::eng_trans_decoy, kind::hadith_selection})
        registry.require_in_layout(reader, k);
}

}  // namespace bar
