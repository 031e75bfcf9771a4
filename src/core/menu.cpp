#include "core/menu.h"

#include "scene/scene.h"

namespace core {

void register_menu(scene::BehaviourRegistry& registry, Services& services) {
    Services* s = &services;

    // Every entry resets the shared state and reads the settings afresh.
    registry.on_screen_entered("menu", [s](scene::Scene&) {
        s->state.reset_for_menu();
        s->settings.load_all(s->state);
    });

    for (const char* kind : {"btn_start", "btn_favourites", "btn_intro", "btn_contact", "btn_quit"}) {
        registry.of(kind).layer = layer::control;
    }

    registry.of("btn_start").released_on.push_back([s](scene::Scene& scene, scene::Element&) {
        s->system.keep_display_awake();
        s->state.favourite_selected = 0;
        scene.go_to("reader");
    });
    registry.of("btn_intro").released_on.push_back(
        [](scene::Scene& scene, scene::Element&) { scene.go_to("intro"); });
    registry.of("btn_contact").released_on.push_back(
        [](scene::Scene& scene, scene::Element&) { scene.go_to("contact"); });
    registry.of("btn_quit").released_on.push_back(
        [s](scene::Scene&, scene::Element&) { s->system.quit(); });

    // The back key ends the app from the menu. On the favourites screen, built
    // over the menu, the quit button leaves the back key to the screen's own
    // handler, which returns to the menu.
    auto back_ends_app = [s](scene::Scene& scene, scene::Element&) {
        if (!scene.exists("favourites")) s->system.quit();
    };
    registry.of("btn_start").back_key.push_back(back_ends_app);
    registry.of("btn_quit").back_key.push_back(back_ends_app);

    registry.of("btn_menu").layer = layer::control;
    registry.of("btn_menu").released_on.push_back([s](scene::Scene& scene, scene::Element&) {
        s->sound.stop_all();
        s->state.paused = 0;
        s->state.audio_playing = 0;
        scene.release_textures();
        scene.remove_kind("swipe_controller");
        scene.go_to("menu");
    });
}

}  // namespace core
