// The recitation player: full recitation, loop, end countdown and segment stepping.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace player {

void register_player(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace player
