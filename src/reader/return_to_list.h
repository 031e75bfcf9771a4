// The way back from a shown hadith to the list, by the list control and the back key.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace reader {

void register_return_to_list(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
