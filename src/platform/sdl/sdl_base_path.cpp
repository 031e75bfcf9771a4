// Looks up files relative to the running binary's folder.
#include "platform/sdl/sdl_base_path.h"

#include <filesystem>

#include <SDL.h>

namespace platform::sdl {

std::string find_beside_binary(std::initializer_list<const char*> relative_paths, PathKind kind) {
    char* base = SDL_GetBasePath();
    if (!base) return {};
    const std::string folder = base;
    SDL_free(base);
    for (const char* relative : relative_paths) {
        const std::string path = folder + relative;
        std::error_code ec;
        const bool found = kind == PathKind::folder ? std::filesystem::is_directory(path, ec)
                                                    : std::filesystem::is_regular_file(path, ec);
        // The binary's folder is a real path, so ".." may be folded away.
        if (found) return std::filesystem::path(path).lexically_normal().string();
    }
    return {};
}

}  // namespace platform::sdl
