// One generic behaviour for the 42 list buttons, the selection bar that
// follows the finger and opens the choice, and btn_controller.
#include "reader/list.h"

#include "content/catalogue.h"
#include "reader/kinds.h"
#include "reader/opening.h"
#include "scene/scene.h"

namespace reader {

namespace {

using scene::Element;
using scene::Event;
using scene::Scene;

const platform::Color band_colour{128, 84, 65};
const platform::Color text_colour{255, 255, 255};

// The bar jumps onto the list button under the finger.
void follow_finger(Scene& scene, const Element& button) {
    if (Element* bar = scene.find(kind::highlight)) {
        bar->x = button.x;
        bar->y = button.y;
    }
}

// The list button under the touch point, 0 when there is none.
int list_button_at_touch(const Scene& scene) {
    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        for (const Element* b : scene.all_of(content::list_button(n))) {
            if (b->covers(scene.touch_x(), scene.touch_y())) return n;
        }
    }
    return 0;
}

// Hands the choice over to the reader screen, which opens it.
void open_from_favourites(Scene& scene, core::AppState& state) {
    state.btn_pressed = 0;
    state.favourite_selected = true;
    state.selected_btn_temp = state.selected_btn;
    scene.go_to(content::screen::reader);
}

void release_on_bar(Scene& scene, Element& bar, core::Services& s) {
    // The list button under the bar sets the choice before the bar reads it;
    // where the buttons were created after the bar (favourites screen) the bar
    // takes the choice from the button itself.
    if (const int n = list_button_at_touch(scene)) s.state.selected_btn = n;
    // A release with no choice would close the list, or open the reader from
    // the favourites screen, on no hadith.
    if (!content::Catalogue::valid(s.state.selected_btn)) return;
    // The only list the menu screen shows is the favourites screen's.
    if (scene.screen() == content::screen::menu) {
        open_from_favourites(scene, s.state);
        return;
    }
    // While a favourite is being handed over, the list laid out beneath it is
    // still active for two frames; opening from it then would put a second
    // hadith beside the favourite.
    if (hand_over_pending(scene, s.state)) return;
    // The countdown already ticks once in this frame, so one more frame makes
    // the swipe controller appear in the 22nd frame after the release.
    open_hadith(scene, s, s.state.selected_btn, bar, 0, opening_countdown + 1);
}

void draw_bar(Scene& scene, Element& bar, platform::Renderer& renderer, const core::Services& s) {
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

void register_list(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        auto point_at = [s, n](Scene& scene, Element& self) {
            s->state.btn_pressed = n;
            follow_finger(scene, self);
        };
        registry.define(content::list_button(n), core::layer::list)
            .on(Event::pressed_on, point_at)
            .on(Event::pointer_entered, point_at)
            .on(Event::released_on, [s, n](Scene&, Element&) { s->state.selected_btn = n; });
    }
    registry.of(content::list_button(content::first_hadith))
        .on(Event::created,
            [](Scene& scene, Element&) {
                if (Element* bar = scene.find(kind::highlight)) {
                    bar->x = bar_park_x;
                    bar->y = bar_park_y;
                }
            })
        .on(Event::back_key, [](Scene& scene, Element&) { scene.go_to(content::screen::menu); });

    registry.define(kind::highlight, core::layer::selection)
        .on(Event::released_anywhere, [s](Scene&, Element&) { s->state.btn_pressed = 0; })
        .on(Event::released_on, [s](Scene& scene, Element& self) { release_on_bar(scene, self, *s); })
        .on(Event::countdown_0, [s](Scene& scene, Element&) { opening_finished(scene, s->state); })
        .draws_with([s](Scene& scene, Element& self, platform::Renderer& renderer) {
            draw_bar(scene, self, renderer, *s);
        });

    registry.define(kind::btn_controller, core::layer::page, false)
        .on(Event::created, [s](Scene& scene, Element& self) {
            if (s->state.favourite_selected) scene.remove(self);
            s->state.hadith = 0;
            s->state.selected_btn = 0;
        });
}

}  // namespace reader
