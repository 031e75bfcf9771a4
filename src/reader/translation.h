// The translation control: Arabic and English pages of the shown hadith.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace reader {

void register_translation(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
