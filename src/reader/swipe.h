// The swipe controller: a sideways swipe of more than 150 px moves to the
// neighbouring hadith while a hadith is shown. It also runs the player's
// end-of-recitation countdown every frame, takes the back key back to the
// list, and its creation starts the tour when it is due.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace reader {

// A swipe must cover strictly more than this many px sideways.
constexpr double swipe_distance = 150;

// The controller's touch points: the x of the last press and the last
// release anywhere, both 0 after a swipe.
struct SwipeTouch {
    double press_x = 0;
    double release_x = 0;
};

void register_swipe(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
