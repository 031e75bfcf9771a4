// Favourite marking, the favourites screen over the menu and the opening of a chosen favourite.
#include "favourites/favourites.h"

#include "content/catalogue.h"
#include "reader/bar.h"
#include "reader/list.h"
#include "reader/reader_ops.h"
#include "reader/swipe.h"
#include "scene/scene.h"

namespace favourites {

namespace {

using scene::Element;
using scene::Scene;

// Grid of the favourites screen: three columns of 14 buttons.
constexpr double grid_top = 96;
constexpr double grid_row_step = 64;
constexpr int grid_rows = 14;
constexpr double grid_columns[] = {24, 248, 472};
// The Menu button's bottom edge stands this far above the screen's bottom.
constexpr double menu_button_margin = 24;
// Frames from entering the reader until a chosen favourite is opened.
constexpr int hand_over_frames = 2;

// The screen's heading, above the grid.
constexpr double heading_x = 24;
constexpr double heading_y = 36;
const platform::Color heading_colour{255, 255, 255};

const char* const menu_buttons[] = {"btn_start", "btn_intro", "btn_contact", "btn_favourites"};

// Sets or clears the shown hadith's flag, flips the control in place and
// writes all 42 flags. With no hadith shown only the control flips; the next
// first Arabic page sets it right again.
void toggle_favourite(core::Services& s, Scene& scene, Element& control, int flag, const char* new_kind) {
    if (content::Catalogue::valid(s.state.hadith)) s.state.favourite(s.state.hadith) = flag;
    scene.change_kind(control, new_kind);
    s.settings.save_favourite(s.state, s.state.hadith);
}

// The favourites screen: the marker, a Menu button, the flags read afresh
// from the file and one list button per favourite in the grid.
void build_favourites_screen(core::Services& s, Scene& scene, Element& button) {
    scene.create("favourites", 0, 0);

    // The Menu button is sized like the player's stop control, so a temporary
    // one tells its height.
    Element* probe = scene.create("stop", -100, -100);
    const double h = probe->height;
    scene.remove(*probe);
    scene.create("btn_menu", scene.width() / 2.0 - h / 2.0, scene.height() - h - menu_button_margin);

    s.settings.reload_favourites(s.state);

    // The layout cursor ends up in the button's own fields.
    double x = grid_columns[0], y = grid_top, count = 0;
    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        if (s.state.favourite(n) != 1) continue;
        scene.create(content::list_button(n), x, y);
        y += grid_row_step;
        count += 1;
        if (count == grid_rows) {
            x = grid_columns[1];
            y = grid_top;
        }
        if (count == 2 * grid_rows) {
            x = grid_columns[2];
            y = grid_top;
        }
    }
    button.field("btn_position_x") = x;
    button.field("btn_position_y") = y;
    button.field("button_count") = count;
}

// Two frames after the reader is entered from the favourites screen: the bar
// goes to Idle and the chosen hadith slides in, as an opening from the list does.
void open_favourite(core::Services& s, Scene& scene, Element& self) {
    if (Element* stopper = scene.find("stopper")) {
        stopper->x = reader::stopper_x;
        stopper->y = 0;
    }
    if (Element* bar = scene.find("highlight")) {
        bar->x = reader::bar_park_x;
        bar->y = reader::bar_park_y;
    }
    for (const char* kind : {"btn_play_all", "btn_play_next", "btn_play_previous"}) scene.set_active(kind, true);
    reader::create_loop_pair(scene, s.state);
    for (const char* kind : {"stop", "pause"}) scene.set_active(kind, false);
    for (const char* kind : reader::placeholders) scene.set_visible(kind, true);

    reader::bring_in_arabic(scene, s.catalogue, s.state.selected_btn_temp, scene.width(), reader::slide_speed, 180);
    s.state.selected_btn = 0;
    for (int n = content::first_hadith; n <= content::last_hadith; ++n) scene.set_active(content::list_button(n), false);
    // A finger put on the list in the hand-over frames would otherwise keep
    // that button's title banner over the favourite until it is lifted.
    s.state.btn_pressed = 0;
    for (const char* kind : {"eng_trans", "arabic_trans", "hadith_selection"}) scene.set_active(kind, true);
    scene.release_textures();
    self.countdowns[0] = reader::opening_countdown;
}

}  // namespace

void register_favourites(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    // Marking and unmarking. The form that takes the control's place reacts
    // only to a new press, so one tap toggles once.
    for (const char* kind : {"btn_favourite", "btn_favourite_1"}) registry.of(kind).layer = core::layer::control;
    registry.of("btn_favourite").pressed_on.push_back(
        [s](Scene& scene, Element& e) { toggle_favourite(*s, scene, e, 1, "btn_favourite_1"); });
    registry.of("btn_favourite_1").pressed_on.push_back(
        [s](Scene& scene, Element& e) { toggle_favourite(*s, scene, e, 0, "btn_favourite"); });

    registry.of("btn_favourites").released_on.push_back(
        [s](Scene& scene, Element& e) { build_favourites_screen(*s, scene, e); });

    // The marker tells the selection bar that a release belongs to this
    // screen. The menu's title, which lies where the grid goes, gives way to
    // the screen's own heading.
    scene::Behaviour& marker = registry.of("favourites");
    marker.created.push_back([s](Scene& scene, Element&) {
        for (const char* kind : menu_buttons) scene.set_active(kind, false);
        scene.set_active("menu_title", false);
        s->state.just_swiped = 1;
    });
    marker.back_key.push_back([](Scene& scene, Element&) { scene.go_to("menu"); });
    marker.draw = [](Scene&, Element&, platform::Renderer& renderer) {
        renderer.draw_text(platform::Font::heading, "Favourites", heading_x, heading_y, heading_colour);
    };

    // On every reader entry; after an ordinary entry it removes itself.
    scene::Behaviour& hand_over = registry.of("favourite_selected");
    hand_over.created.push_back([](Scene&, Element& e) { e.countdowns[1] = hand_over_frames; });
    hand_over.countdown[1].push_back([s](Scene& scene, Element& e) {
        if (s->state.favourite_selected == 1) {
            open_favourite(*s, scene, e);
        } else {
            scene.remove(e);
        }
    });
    hand_over.countdown[0].push_back([](Scene& scene, Element&) {
        scene.create("swipe_controller", reader::swipe_controller_x, reader::swipe_controller_y);
    });
    // A return to the list during the opening cancels the opening countdown,
    // as the return does for the list's own, so that no swipe controller
    // appears over the list. Runs after the return itself.
    registry.of("hadith_selection").released_on.push_back([](Scene& scene, Element&) {
        for (Element* e : scene.all_of("favourite_selected")) e->countdowns[0] = Element::countdown_off;
    });
    hand_over.draw = [](Scene&, Element&, platform::Renderer&) {};
}

}  // namespace favourites
