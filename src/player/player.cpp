// The recitation player: the full recitation and segment stepping.
#include "player/player.h"

#include "player/recitation.h"
#include "player/segments.h"

namespace player {

void register_player(scene::BehaviourRegistry& registry, core::Services& services) {
    register_recitation(registry, services);
    register_segments(registry, services);
}

}  // namespace player
