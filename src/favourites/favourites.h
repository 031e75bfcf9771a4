// Favourite marking on the reader and the favourites screen over the menu.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace favourites {

void register_favourites(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace favourites
