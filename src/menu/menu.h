// The menu screen, the hub every other screen returns to, and btn_menu.
#pragma once

#include "core/services.h"
#include "menu/kinds.h"
#include "scene/behaviour.h"

namespace menu {

void register_menu(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace menu
