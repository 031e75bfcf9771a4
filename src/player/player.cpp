#include "player/player.h"

namespace player {

void register_player(scene::BehaviourRegistry&, core::Services&) {}

}  // namespace player
