// The player's two halves, registered together by register_player.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace player {

void register_recitation(scene::BehaviourRegistry& registry, core::Services& services);
void register_segments(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace player
