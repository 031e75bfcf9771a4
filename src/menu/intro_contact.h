// The intro screen, scrolled by dragging, and the contact screen.
#pragma once

#include "core/services.h"
#include "reader/pages.h"
#include "scene/behaviour.h"
#include "scene/scene.h"

namespace menu {

// The introduction while a drag would scroll it: its upper part, not held
// by a touch. `first` is nullptr off the intro screen.
reader::ScrollablePage scrollable_intro(const scene::Scene& scene);

void register_intro_contact(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace menu
