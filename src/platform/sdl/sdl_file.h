// Files handed to SDL's loaders (images, sounds, fonts) and to its PNG writer
// opened only when they are regular files, so that a FIFO or a device in a
// pack or in a script's shots folder never stalls them.
#pragma once

#include <string>

#include <SDL.h>

namespace platform::sdl {

// A stream over the regular file at `path`, read as SDL_image, SDL_mixer and
// SDL_ttf read their own; null with `problem` saying what is there instead
// ("missing", "a FIFO", "unreadable (...)"). The stream closes the file.
SDL_RWops* open_regular_stream(const std::string& path, std::string& problem);

// A stream that writes the regular file at `path` from its start, made or
// emptied (base::create_regular_file); null with `problem` saying why not
// ("it is a FIFO, not a regular file", "No such file or directory"). The
// stream closes the file.
SDL_RWops* create_regular_stream(const std::string& path, std::string& problem);

}  // namespace platform::sdl
