// Opening a hadith on the reader screen, from the list or as a favourite
// handed over from the favourites screen: the bar goes to Idle, the list
// closes, the hadith's first Arabic page slides in, and the swipe controller
// appears when the opening countdown ends.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"
#include "scene/scene.h"

namespace reader {

// Frames from opening a hadith to the swipe controller's creation.
constexpr int opening_countdown = 22;
// Frames from entering the reader until a chosen favourite is opened.
constexpr int hand_over_frames = 2;
// Off the top-left corner, where the swipe controller is created.
constexpr double swipe_controller_x = -32;
constexpr double swipe_controller_y = -32;

// Opens hadith N: the bar to Idle, the list closed, the page sliding in from
// the right, and `frames` on countdown `slot` of `holder`, whose countdown
// handler then calls opening_finished().
void open_hadith(scene::Scene& scene, core::Services& services, int hadith, scene::Element& holder, int slot,
                 int frames);
// The end of the opening countdown: the swipe controller appears, unless a
// return to the list has left no hadith shown.
void opening_finished(scene::Scene& scene, const core::AppState& state);
// A return to the list during the opening: no swipe controller will appear
// over the list.
void cancel_opening(scene::Scene& scene);

// True in the two frames after the reader is entered to open a favourite:
// the list and the bar are still as laid out and must not act on their own.
bool hand_over_pending(const scene::Scene& scene, const core::AppState& state);

// The favourite_selected element of the reader's layout, which opens a
// favourite two frames after the screen is entered.
void register_opening(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
