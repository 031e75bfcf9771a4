// Favourite marking on the reader, and the favourites screen over the menu.
#pragma once

#include <string_view>

#include "core/services.h"
#include "scene/behaviour.h"

namespace favourites {

namespace kind {
// The marker that makes the menu screen the favourites screen.
inline constexpr std::string_view favourites = "favourites";
}  // namespace kind

// The screen's heading, drawn above the grid.
inline constexpr const char* heading_text = "Favourites";

// Where btn_favourites' layout cursor ended: the place for a next button and
// how many buttons were placed.
struct GridCursor {
    double btn_position_x = 0;
    double btn_position_y = 0;
    int button_count = 0;
};

void register_favourites(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace favourites
