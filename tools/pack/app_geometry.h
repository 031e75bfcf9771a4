// Numbers of the app's screen that the pack builder lays its pictures out by.
#pragma once

#include <cstddef>

namespace pack {

// shared with the app: to move to src/content
constexpr int screen_width = 720;
// shared with the app: to move to src/content
constexpr int screen_height = 1280;
// A one-line title and each line of a two-line title hold at most this many
// characters; a two-line title in the small font at most the second.
// shared with the app: to move to src/content
constexpr std::size_t title_line_max = 52;
// shared with the app: to move to src/content
constexpr std::size_t small_title_line_max = 42;

}  // namespace pack
