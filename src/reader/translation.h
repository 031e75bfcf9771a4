// The translation control's two faces, eng_trans and arabic_trans: a tap that
// began on the control swaps the shown page for the other language's.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace reader {

// A face's own pressed flag: a touch went down on it and has not been lifted.
struct PressFlag {
    bool btn_pressed = false;
};

void register_translation(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
