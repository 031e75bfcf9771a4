// The way back from a shown hadith to the list, by the list control and the back key.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"
#include "scene/scene.h"

namespace reader {

// The return sequence. On the back key with the list already showing it also
// leaves for the menu (after the frame).
void return_to_list(scene::Scene& scene, core::Services& services, bool by_back_key);

void register_return_to_list(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
