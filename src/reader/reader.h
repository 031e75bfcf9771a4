// The reader screen: its set-up on every entry, and every behaviour that
// lives on it (list, opening, pages, swipe, return to the list, translation).
#pragma once

#include "core/services.h"
#include "reader/kinds.h"
#include "scene/behaviour.h"

namespace reader {

void register_reader(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
