// The swipe controller: a sideways swipe of more than 150 px moves to the
// neighbouring hadith while a hadith is shown.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace reader {

// A swipe must cover strictly more than this many px sideways.
constexpr double swipe_distance = 150;
// Off the top-left corner, where the controller is created.
constexpr double swipe_controller_x = -32;
constexpr double swipe_controller_y = -32;

void register_swipe(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
