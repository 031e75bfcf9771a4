// The hadith list: 42 list buttons, the selection bar `highlight` with its
// title banner, and btn_controller.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace reader {

// Title banner: band and text positions relative to the touch point's y.
namespace banner {
constexpr double band_top = 200;
constexpr double band_height = 100;
constexpr double text_x = 10;
constexpr double text_top = 210;
}  // namespace banner

// Where the selection bar waits, above the top edge.
constexpr double bar_park_x = 0;
constexpr double bar_park_y = -60;

void register_list(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
