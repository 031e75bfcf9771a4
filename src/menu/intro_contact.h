// The intro screen, scrolled by dragging, and the contact screen.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace menu {

void register_intro_contact(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace menu
