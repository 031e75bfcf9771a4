// The first-use tour of the player controls.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace tour {

void register_tour(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace tour
