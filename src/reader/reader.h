// The reader screen: its set-up on entry, the control bar, the hadith list, pages and swipes.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace reader {

void register_reader(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
