// Files the app finds relative to the folder its binary runs from: the
// installed tree (bin/ beside share/) and the build tree.
#pragma once

#include <initializer_list>
#include <string>

namespace platform::sdl {

enum class PathKind { file, folder };

// The first of `relative_paths`, taken from the binary's folder, that exists
// as a `kind`; empty when none does or the binary's folder is unknown.
std::string find_beside_binary(std::initializer_list<const char*> relative_paths, PathKind kind);

}  // namespace platform::sdl
