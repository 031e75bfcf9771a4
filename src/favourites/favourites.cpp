#include "favourites/favourites.h"

#include "bar/kinds.h"
#include "content/catalogue.h"
#include "menu/kinds.h"
#include "reader/kinds.h"
#include "scene/scene.h"

namespace favourites {

namespace {

using scene::Element;
using scene::Event;
using scene::Scene;

// Grid of the favourites screen: three columns of 14 buttons.
constexpr double grid_top = 96;
constexpr double grid_row_step = 64;
constexpr int grid_rows = 14;
constexpr double grid_columns[] = {24, 248, 472};
// The Menu button's bottom edge stands this far above the screen's bottom.
constexpr double menu_button_margin = 24;

// The screen's heading, above the grid.
constexpr double heading_x = 24;
constexpr double heading_y = 36;
const platform::Color heading_colour{255, 255, 255};

// Sets or clears the shown hadith's flag, flips the control in place and
// writes all 42 flags. With no hadith shown only the control flips; the next
// first Arabic page sets it right again.
void toggle_favourite(core::Services& s, Scene& scene, Element& control, bool flag, std::string_view new_kind) {
    if (content::Catalogue::valid(s.state.hadith)) s.state.favourite(s.state.hadith) = flag;
    scene.change_kind(control, new_kind);
    s.settings.save_favourite(s.state, s.state.hadith);
}

// The favourites screen: the marker, a Menu button, the flags read afresh
// from the file and one list button per favourite in the grid.
void build_favourites_screen(core::Services& s, Scene& scene, Element& button) {
    scene.create(kind::favourites, 0, 0);

    // The Menu button is sized like the player's stop control, so a temporary
    // one tells its height.
    Element* probe = scene.create(bar::kind::stop, -100, -100);
    const double h = probe->height;
    scene.remove(*probe);
    scene.create(menu::kind::btn_menu, scene.width() / 2.0 - h / 2.0, scene.height() - h - menu_button_margin);

    s.settings.reload_favourites(s.state);

    // The layout cursor ends up in the button's own data.
    GridCursor& cursor = button.data<GridCursor>();
    cursor = {grid_columns[0], grid_top, 0};
    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        if (!s.state.favourite(n)) continue;
        scene.create(content::list_button(n), cursor.btn_position_x, cursor.btn_position_y);
        cursor.btn_position_y += grid_row_step;
        cursor.button_count += 1;
        if (cursor.button_count == grid_rows) cursor = {grid_columns[1], grid_top, cursor.button_count};
        if (cursor.button_count == 2 * grid_rows) cursor = {grid_columns[2], grid_top, cursor.button_count};
    }
}

}  // namespace

void register_favourites(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    // Marking and unmarking. The form that takes the control's place reacts
    // only to a new press, so one tap toggles once.
    registry.of(bar::kind::btn_favourite).on(Event::pressed_on, [s](Scene& scene, Element& e) {
        toggle_favourite(*s, scene, e, true, bar::kind::btn_favourite_1);
    });
    registry.of(bar::kind::btn_favourite_1).on(Event::pressed_on, [s](Scene& scene, Element& e) {
        toggle_favourite(*s, scene, e, false, bar::kind::btn_favourite);
    });

    registry.of(menu::kind::btn_favourites).on(Event::released_on, [s](Scene& scene, Element& e) {
        build_favourites_screen(*s, scene, e);
    });

    // The marker makes the menu the favourites screen. The menu's title, which
    // lies where the grid goes, gives way to the screen's own heading.
    registry.define(kind::favourites, core::layer::page, false)
        .on(Event::created,
            [s](Scene& scene, Element&) {
                for (std::string_view k : {menu::kind::btn_start, menu::kind::btn_intro, menu::kind::btn_contact,
                                           menu::kind::btn_favourites, menu::kind::menu_title})
                    scene.set_active(k, false);
                s->state.just_swiped = true;
            })
        .on(Event::back_key, [](Scene& scene, Element&) { scene.go_to(content::screen::menu); })
        .draws_with([](Scene&, Element&, platform::Renderer& renderer) {
            renderer.draw_text(platform::Font::heading, heading_text, heading_x, heading_y, heading_colour);
        });
    // The favourites screen's list uses the selection bar of the menu's layout.
    registry.require_in_layout(content::screen::menu, reader::kind::highlight);
}

}  // namespace favourites
