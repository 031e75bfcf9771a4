// Regular files made into SDL streams, to read and to write.
#include "platform/sdl/sdl_file.h"

#include <utility>

#include "base/regular_file.h"

namespace platform::sdl {

namespace {

// A stream over the opened file, or null with `problem`: `what_failed` for a
// file that did not open, `no_stream` (with SDL's reason) for one that did.
SDL_RWops* stream_of(base::RegularFile file, const std::string& path, const std::string& what_failed,
                     const char* no_stream, std::string& problem) {
    if (!file.is_open()) {
        problem = what_failed;
        SDL_SetError("%s: %s", path.c_str(), problem.c_str());
        return nullptr;
    }
    std::FILE* stream = file.release_as_stdio();
    SDL_RWops* rw = stream ? SDL_RWFromFP(stream, SDL_TRUE) : nullptr;
    if (!rw) {
        if (stream) std::fclose(stream);
        problem = std::string(no_stream) + " (" + (stream ? SDL_GetError() : "cannot make a stream") + ")";
        return nullptr;
    }
    problem.clear();
    return rw;
}

}  // namespace

SDL_RWops* open_regular_stream(const std::string& path, std::string& problem) {
    base::RegularFile file = base::open_regular_file(path);
    const std::string what_failed = file.problem();
    return stream_of(std::move(file), path, what_failed, "unreadable", problem);
}

SDL_RWops* create_regular_stream(const std::string& path, std::string& problem) {
    base::RegularFile file = base::create_regular_file(path);
    const std::string what_failed = file.why_not_written();
    return stream_of(std::move(file), path, what_failed, "unwritable", problem);
}

}  // namespace platform::sdl
