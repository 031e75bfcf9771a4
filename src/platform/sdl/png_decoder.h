// The app's one PNG decoder: a file read through the regular-file opener,
// decoded with libpng into an SDL surface. libpng's messages are kept for
// the caller's own line, never printed, whichever thread decodes and however
// many times the same broken file is tried.
#pragma once

#include <string>

#include <SDL.h>

namespace platform::sdl {

// The image in the file at `path` as a new surface, in the form SDL's image
// loader gives it: 8-bit with the file's palette (and a colour key for a
// palette's one transparent entry) for palette and grey images, RGB24 or
// RGBA32 for the others; 16-bit samples keep their high byte. A single
// transparent colour of a grey or RGB image becomes an alpha channel. Null
// when it cannot be read, with what is wrong in `problem`: what is in the
// file's place ("missing", "a FIFO", ...), else "cannot be decoded (REASON)".
SDL_Surface* decode_png(const std::string& path, std::string& problem);

}  // namespace platform::sdl
