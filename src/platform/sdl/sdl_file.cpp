/*
 * Passes one open file from the regular-file check through stdio to an SDL stream, which then owns
 * it; each failure leaves its reason in `problem`.
 */
#include "platform/sdl/sdl_file.h"

#include "base/regular_file.h"

namespace platform::sdl {

SDL_RWops* open_regular_stream(const std::string& path, std::string& problem) {
    base::RegularFile file = base::open_regular_file(path);
    if (!file.is_open()) {
        problem = file.problem();
        SDL_SetError("%s: %s", path.c_str(), problem.c_str());
        return nullptr;
    }
    std::FILE* stream = file.release_as_stdio();
    SDL_RWops* rw = stream ? SDL_RWFromFP(stream, SDL_TRUE) : nullptr;
    if (!rw) {
        // SDL closes the file only through a stream it made, so without one it must be closed
        // here.
        if (stream) std::fclose(stream);
        problem = "unreadable (" + std::string(stream ? SDL_GetError() : "cannot make a stream") + ")";
        return nullptr;
    }
    problem.clear();
    return rw;
}

}  // namespace platform::sdl
