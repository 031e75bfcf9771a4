// The recitation player: the full recitation with play, pause, stop and loop,
// the end-of-recitation countdown, and segment stepping with its overlays.
#pragma once

#include "content/catalogue.h"
#include "core/services.h"
#include "scene/behaviour.h"
#include "scene/scene.h"

namespace player {

// The countdown window: a timer from -100 to 0 ends the recitation; -101
// (the value a looping segment stores) and below never do.
constexpr int end_window_low = -100;
constexpr int end_window_high = 0;
constexpr int timer_disarmed = -101;

// Stops every sound and clears the player's flags: nothing sounds or waits paused.
void silence(core::Services& services);

// Removes whichever segment overlays of hadith N exist.
void remove_segment_overlays(scene::Scene& scene, const content::Catalogue& catalogue, int hadith);

// One frame of the end-of-recitation countdown; the swipe controller runs it
// every frame while a hadith is shown.
void end_countdown_frame(scene::Scene& scene, core::AppState& state);

// Play, pause, stop and the loop pair (which act on the press), previous and
// next, and the segment overlays of every hadith in the catalogue.
void register_player(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace player
