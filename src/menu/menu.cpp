#include "menu/menu.h"

#include "player/player.h"
#include "reader/kinds.h"
#include "scene/scene.h"

namespace menu {

namespace {

using scene::Element;
using scene::Event;
using scene::Scene;

// btn_menu: silence, drop the textures, stop the reader's swipe controller
// (no swipe, countdown or back key of the reader goes on in this frame), and
// go to the menu, whose entry resets the state and loads the settings.
void return_to_menu(Scene& scene, core::Services& s) {
    player::silence(s);
    scene.release_textures();
    scene.remove_kind(reader::kind::swipe_controller);
    scene.go_to(content::screen::menu);
}

}  // namespace

void register_menu(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    // Every entry resets the shared state and reads the settings afresh.
    registry.on_screen_entered(content::screen::menu, [s](Scene&) {
        s->state.reset_for_menu();
        s->settings.load_all(s->state);
    });

    registry.define(kind::menu_title, core::layer::page);
    for (std::string_view k : {kind::btn_start, kind::btn_favourites, kind::btn_intro, kind::btn_contact,
                               kind::btn_quit, kind::btn_menu})
        registry.define(k, core::layer::control);

    // The back key ends the app from the menu. On the favourites screen,
    // built over the menu with btn_start put away, the quit button leaves the
    // back key to that screen, which returns to the menu.
    auto back_ends_app = [s](Scene& scene, Element&) {
        if (scene.exists(kind::btn_start)) s->system.quit();
    };
    registry.of(kind::btn_start)
        .on(Event::released_on,
            [s](Scene& scene, Element&) {
                s->system.keep_display_awake();
                s->state.favourite_selected = false;
                scene.go_to(content::screen::reader);
            })
        .on(Event::back_key, back_ends_app);
    registry.of(kind::btn_quit)
        .on(Event::released_on, [s](Scene&, Element&) { s->system.quit(); })
        .on(Event::back_key, back_ends_app);
    registry.of(kind::btn_intro)
        .on(Event::released_on, [](Scene& scene, Element&) { scene.go_to(content::screen::intro); });
    registry.of(kind::btn_contact)
        .on(Event::released_on, [](Scene& scene, Element&) { scene.go_to(content::screen::contact); });
    registry.of(kind::btn_menu).on(Event::released_on, [s](Scene& scene, Element&) { return_to_menu(scene, *s); });

    for (std::string_view k :
         {kind::btn_start, kind::btn_favourites, kind::btn_intro, kind::btn_contact, kind::btn_quit})
        registry.require_in_layout(content::screen::menu, k);
    // Every screen but the menu offers the Menu button besides the back key.
    for (std::string_view screen : {content::screen::reader, content::screen::intro, content::screen::contact})
        registry.require_in_layout(screen, kind::btn_menu);
}

}  // namespace menu
