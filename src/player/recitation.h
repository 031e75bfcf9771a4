// Full recitation: play, pause, stop, the loop control pair and the
// end-of-recitation countdown that stands in for asking the sound output.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"
#include "scene/scene.h"

namespace player {

// The countdown window: a timer from -100 to 0 ends the recitation; -101
// (the value a looping segment stores) and below never do.
constexpr int end_window_low = -100;
constexpr int end_window_high = 0;
constexpr int timer_disarmed = -101;

// Bar configuration Sounding: stop and pause on, play and both loop controls off.
void set_sounding(scene::Scene& scene);

// One frame of the end-of-recitation countdown; run by the swipe controller.
void end_countdown_frame(scene::Scene& scene, core::AppState& state);

void register_recitation(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace player
