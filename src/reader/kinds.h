// The element kinds of the reader screen that are not the control bar's:
// the stoppers that halt sliding pages, the list's selection bar and
// btn_controller, the swipe controller, and the element that opens a
// favourite once the screen is up.
#pragma once

#include <string_view>

namespace reader::kind {

inline constexpr std::string_view stopper = "stopper";
// The list's selection bar (the segment overlays, highlight101 and on, are other kinds).
inline constexpr std::string_view highlight = "highlight";
inline constexpr std::string_view btn_controller = "btn_controller";
inline constexpr std::string_view swipe_controller = "swipe_controller";
inline constexpr std::string_view favourite_selected = "favourite_selected";

}  // namespace reader::kind
