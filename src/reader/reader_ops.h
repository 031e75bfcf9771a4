// Steps that several reader handlers share: the probe point, bringing a
// hadith's Arabic page in, putting the player controls to rest, clearing a
// hadith's segment overlays.
#pragma once

#include "content/catalogue.h"
#include "core/app_state.h"
#include "scene/scene.h"

namespace reader {

// The shown page is the one covering this point: (screen width / 2, 100).
constexpr double probe_y = 100;
// Pages slide in at this speed, in px per frame.
constexpr double slide_speed = 80;
// Frames from opening a hadith to the swipe controller's creation.
constexpr int opening_countdown = 22;
// Off-screen place of the stopper that halts a page sliding in from the right.
constexpr double stopper_x = -32;

inline double probe_x(const scene::Scene& scene) { return scene.width() / 2.0; }

// Removes every active element covering the probe point: the shown page part.
inline void remove_at_probe(scene::Scene& scene) { scene.remove_at(probe_x(scene), probe_y); }

// Creates the Arabic first part of hadith N at (x, 0), moving in `direction`
// at `speed` (0 = at rest). Its creation handlers make N the shown hadith.
inline scene::Element* bring_in_arabic(scene::Scene& scene, const content::Catalogue& catalogue, int hadith,
                                       double x, double speed = 0, double direction = 0) {
    if (!content::Catalogue::valid(hadith)) return nullptr;
    scene::Element* page = scene.create(catalogue.arabic_first_part(hadith), x, 0);
    page->speed = speed;
    page->direction = direction;
    return page;
}

// Removes whichever segment overlays of hadith N exist.
inline void remove_segment_overlays(scene::Scene& scene, const content::Catalogue& catalogue, int hadith) {
    const content::HadithRecord* record = catalogue.find(hadith);
    if (!record) return;
    for (int k = 1; k <= record->segments; ++k) scene.remove_kind(content::segment_overlay(hadith * 100 + k));
}

// The player controls at rest: play, previous and next active, stop and pause
// inactive, the loop control that matches `loop` active.
inline void player_controls_to_rest(scene::Scene& scene, const core::AppState& state) {
    for (const char* kind : {"btn_play_all", "btn_play_previous", "btn_play_next"}) scene.set_active(kind, true);
    for (const char* kind : {"stop", "pause"}) scene.set_active(kind, false);
    scene.set_active(state.loop == 1 ? "btn_loop" : "btn_loop_faded", true);
}

}  // namespace reader
