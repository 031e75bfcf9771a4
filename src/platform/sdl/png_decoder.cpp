#include "platform/sdl/png_decoder.h"

#include <csetjmp>
#include <cstdio>

#include <png.h>

#include "platform/sdl/sdl_file.h"

namespace platform::sdl {

namespace {

// What one decode shares with libpng's callbacks. Plain data only: libpng
// leaves a failed decode by a long jump, past any destructor.
struct Decoding {
    SDL_RWops* stream = nullptr;
    SDL_Surface* surface = nullptr;
    char reason[200] = "";
};

// libpng's errors are kept, not printed; the long jump ends the decode.
[[noreturn]] void keep_error(png_structp png, png_const_charp message) {
    auto* d = static_cast<Decoding*>(png_get_error_ptr(png));
    std::snprintf(d->reason, sizeof d->reason, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (a damaged ancillary chunk, which libpng skips) change nothing drawn.
void ignore_warning(png_structp, png_const_charp) {}

void read_bytes(png_structp png, png_bytep to, png_size_t n) {
    auto* d = static_cast<Decoding*>(png_get_io_ptr(png));
    if (SDL_RWread(d->stream, to, 1, n) != n) png_error(png, "the file ends before its image does");
}

// The transformations SDL's image loader asks of libpng, and its surface:
// the pixels a texture is made from stay those it gave.
void decode_into(png_structp png, png_infop info, Decoding& d) {
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bit_depth = 0, colour_type = 0;
    png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
    png_set_strip_16(png);
    const int passes = png_set_interlace_handling(png);
    png_set_packing(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY) png_set_expand(png);
    // A palette's one fully transparent entry is a colour key; any other
    // transparency becomes an alpha channel.
    int key = -1;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep alphas = nullptr;
        int count = 0;
        png_get_tRNS(png, info, &alphas, &count, nullptr);
        bool one_clear = colour_type == PNG_COLOR_TYPE_PALETTE;
        for (int i = 0; i < count && one_clear; ++i) {
            if (alphas[i] == 0 && key < 0)
                key = i;
            else if (alphas[i] != 255)
                one_clear = false;
        }
        if (!one_clear) {
            key = -1;
            png_set_tRNS_to_alpha(png);
        }
    }
    if (colour_type == PNG_COLOR_TYPE_GRAY_ALPHA || (colour_type == PNG_COLOR_TYPE_GRAY && key < 0 &&
                                                     png_get_valid(png, info, PNG_INFO_tRNS)))
        png_set_gray_to_rgb(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    const Uint32 format = channels == 4   ? SDL_PIXELFORMAT_RGBA32
                          : channels == 3 ? SDL_PIXELFORMAT_RGB24
                                          : SDL_PIXELFORMAT_INDEX8;
    d.surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height),
                                               SDL_BITSPERPIXEL(format), format);
    if (!d.surface) png_error(png, "no memory for its pixels");
    if (SDL_Palette* palette = d.surface->format->palette) {
        png_colorp colours = nullptr;
        int count = 0;
        if (colour_type == PNG_COLOR_TYPE_GRAY) {
            for (int i = 0; i < 256; ++i) palette->colors[i] = {Uint8(i), Uint8(i), Uint8(i), 255};
        } else if (png_get_PLTE(png, info, &colours, &count) && count > 0) {
            palette->ncolors = count;
            for (int i = 0; i < count; ++i) palette->colors[i] = {colours[i].red, colours[i].green, colours[i].blue, 255};
        }
    }
    if (key >= 0) SDL_SetColorKey(d.surface, SDL_TRUE, static_cast<Uint32>(key));
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, static_cast<png_bytep>(d.surface->pixels) + y * d.surface->pitch, nullptr);
    }
}

// False with d.reason set when libpng gave up.
bool decode_stream(Decoding& d) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, keep_error, ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(d.reason, sizeof d.reason, "no memory to decode it");
        return false;
    }
    // Set only after the jump point, so kept in memory across the jump.
    volatile bool decoded = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &d, read_bytes);
        decode_into(png, info, d);
        decoded = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

}  // namespace

SDL_Surface* decode_png(const std::string& path, std::string& problem) {
    Decoding d;
    d.stream = open_regular_stream(path, problem);
    if (!d.stream) return nullptr;
    const bool decoded = decode_stream(d);
    SDL_RWclose(d.stream);
    if (decoded) return d.surface;
    SDL_FreeSurface(d.surface);
    problem = std::string("cannot be decoded (") + d.reason + ")";
    return nullptr;
}

}  // namespace platform::sdl
