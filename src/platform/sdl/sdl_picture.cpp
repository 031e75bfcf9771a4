/*
 * Loads a PNG into tightly packed RGBA bytes, freeing each SDL surface once it has been converted
 * or copied; a failure returns before the output is touched.
 */
#include "platform/sdl/sdl_picture.h"

#include <cstring>

#include <SDL.h>

#include "platform/sdl/png_decoder.h"

namespace platform::sdl {

bool load_picture(const std::string& path, Picture& out) {
    std::string problem;
    SDL_Surface* loaded = decode_png(path, problem);
    if (!loaded) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    // SDL may pad rows, so pitch can exceed width * 4; copying row by row drops the padding, which
    // Picture::at() does not expect.
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
                    static_cast<std::size_t>(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace platform::sdl
