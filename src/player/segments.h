// Segment stepping with previous and next, and the segment overlays that
// mark the words being recited (some of them following a scrolled page).
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace player {

void register_segments(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace player
