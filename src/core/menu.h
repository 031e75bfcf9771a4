// The menu screen, the hub every other screen returns to, and btn_menu.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace core {

void register_menu(scene::BehaviourRegistry& registry, Services& services);

}  // namespace core
