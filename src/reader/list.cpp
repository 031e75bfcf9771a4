// The hadith list: one generic behaviour for the 42 list buttons, the
// selection bar that follows the finger and opens the choice, btn_controller.
#include "reader/list.h"

#include "content/catalogue.h"
#include "reader/bar.h"
#include "reader/reader_ops.h"
#include "reader/swipe.h"
#include "scene/scene.h"

namespace reader {

namespace {

const platform::Color band_colour{128, 84, 65};
const platform::Color text_colour{255, 255, 255};

// The bar jumps onto the list button under the finger.
void follow_finger(scene::Scene& scene, const scene::Element& button) {
    if (scene::Element* bar = scene.find("highlight")) {
        bar->x = button.x;
        bar->y = button.y;
    }
}

// The list button under the touch point, 0 when there is none.
int list_button_at_touch(const scene::Scene& scene) {
    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        for (const scene::Element* b : scene.all_of(content::list_button(n))) {
            if (b->covers(scene.touch_x(), scene.touch_y())) return n;
        }
    }
    return 0;
}

// Hands the choice over to the reader screen, which opens it (favourites screen).
void open_from_favourites(scene::Scene& scene, core::AppState& state) {
    state.btn_pressed = 0;
    state.favourite_selected = 1;
    state.selected_btn_temp = state.selected_btn;
    scene.go_to("reader");
}

// Closes the list, puts the bar to Idle and slides the chosen hadith in.
void open_from_list(scene::Scene& scene, scene::Element& bar, core::Services& s) {
    core::AppState& state = s.state;
    state.btn_pressed = 0;
    scene.remove_kind("btn_controller");
    for (scene::Element* stopper : scene.all_of("stopper")) {
        stopper->x = stopper_x;
        stopper->y = 0;
    }
    bar.x = bar_park_x;
    bar.y = bar_park_y;
    set_idle_from_list(scene, state);
    for (int n = content::first_hadith; n <= content::last_hadith; ++n)
        scene.set_active(content::list_button(n), false);
    bring_in_arabic(scene, s.catalogue, state.selected_btn, scene.width(), slide_speed, 180);
    state.selected_btn = 0;
    scene.release_textures();
    // The countdown already ticks once in this frame, so one more frame makes
    // the swipe controller appear in the 22nd frame after the release.
    bar.countdowns[0] = opening_countdown + 1;
}


void draw_bar(scene::Scene& scene, scene::Element& bar, platform::Renderer& renderer, const core::Services& s) {
    renderer.draw_image(bar.image(), bar.x, bar.y, bar.opacity);
    const int n = s.state.btn_pressed;
    const content::HadithRecord* record = s.catalogue.find(n);
    if (!record) return;
    // The banner sits below the finger so that the finger does not cover it.
    const double t = scene.touch_y();
    renderer.fill_rect(0, t + banner::band_top, scene.width(), banner::band_height, band_colour);
    const platform::Font font =
        record->title_form == content::TitleForm::two_lines_small ? platform::Font::small : platform::Font::heading;
    renderer.draw_text(font, s.content.title(n), banner::text_x, t + banner::text_top, text_colour);
}

}  // namespace

bool favourite_hand_over_pending(const scene::Scene& scene, const core::AppState& state) {
    const scene::Element* hand_over = scene.find("favourite_selected");
    return state.favourite_selected == 1 && hand_over && hand_over->countdowns[1] > 0;
}

void register_list(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        scene::Behaviour& button = registry.of(content::list_button(n));
        auto point_at = [s, n](scene::Scene& scene, scene::Element& self) {
            s->state.btn_pressed = n;
            follow_finger(scene, self);
        };
        button.pressed_on.push_back(point_at);
        button.pointer_entered.push_back(point_at);
        button.released_on.push_back([s, n](scene::Scene&, scene::Element&) { s->state.selected_btn = n; });
    }

    scene::Behaviour& first_button = registry.of(content::list_button(content::first_hadith));
    first_button.created.push_back([](scene::Scene& scene, scene::Element&) {
        if (scene::Element* bar = scene.find("highlight")) {
            bar->x = bar_park_x;
            bar->y = bar_park_y;
        }
    });
    first_button.back_key.push_back([](scene::Scene& scene, scene::Element&) { scene.go_to("menu"); });

    scene::Behaviour& bar = registry.of("highlight");
    bar.released_anywhere.push_back([s](scene::Scene&, scene::Element&) { s->state.btn_pressed = 0; });
    bar.released_on.push_back([s](scene::Scene& scene, scene::Element& self) {
        // The list button under the bar sets the choice before the bar reads
        // it; where the buttons were created after the bar (favourites
        // screen) the bar takes the choice from the button itself.
        if (const int n = list_button_at_touch(scene)) s->state.selected_btn = n;
        // A release with no choice would close the list, or open the reader
        // from the favourites screen, on no hadith.
        if (!content::Catalogue::valid(s->state.selected_btn)) return;
        if (scene.exists("favourites")) {
            open_from_favourites(scene, s->state);
            return;
        }
        // While a favourite is being handed over, the list laid out beneath
        // it is still active for two frames; opening from it then would put
        // a second hadith beside the favourite.
        if (favourite_hand_over_pending(scene, s->state)) return;
        open_from_list(scene, self, *s);
    });
    // A return to the list during the opening has cleared `hadith`; the
    // countdown is then void, so no swipe controller appears over the list.
    bar.countdown[0].push_back([s](scene::Scene& scene, scene::Element&) {
        if (!content::Catalogue::valid(s->state.hadith)) return;
        scene.create("swipe_controller", swipe_controller_x, swipe_controller_y);
    });
    bar.draw = [s](scene::Scene& scene, scene::Element& self, platform::Renderer& renderer) {
        draw_bar(scene, self, renderer, *s);
    };

    registry.of("btn_controller").created.push_back([s](scene::Scene& scene, scene::Element& self) {
        if (s->state.favourite_selected == 1) scene.remove(self);
        s->state.hadith = 0;
        s->state.selected_btn = 0;
    });
}

}  // namespace reader
