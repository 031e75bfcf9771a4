// What an image of a pack may be, decided from its PNG header before a pixel
// is decoded: the same rule for the app, which drops an image that breaks it,
// and for the content checker, which names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/geometry.h"

namespace content {

// What an image is for decides how large it may be.
enum class ImageRole {
    // A page part, an intro or contact page: as wide as the screen and a few
    // screens high at most (a taller page scrolls).
    page,
    // A segment overlay: it lies on a page part and may reach down over the
    // parts below it, so within a page's bounds.
    overlay,
    // Everything else (controls, the bar, captions): within the screen.
    control,
};

struct ImageLimit {
    int width = 0, height = 0;
    const char* what = "";  // what the image is, as a message says it
};

// The largest image of each role, in pixels.
ImageLimit image_limit(ImageRole role);

// What keeps an image of `size` from being used in `role` ("720x60000 px; a
// page is at most 720x10240"), or empty when it may be used.
std::string image_size_problem(ImageRole role, platform::Size size);

// What a PNG file's header says: the image's size, or what is wrong with the
// file ("missing", "a FIFO", "unreadable (...)", "not a PNG image").
struct PngHeader {
    std::optional<platform::Size> size;
    std::string problem;
};

// The bytes a PNG's header takes: its signature, then its first chunk, which
// must be a whole IHDR.
constexpr std::size_t png_header_bytes = 33;

// What the first `n` bytes of a PNG file say (fewer than png_header_bytes
// are not a PNG image).
PngHeader parse_png_header(const unsigned char* bytes, std::size_t n);

// The bytes a WebP's header takes: its RIFF header and the start of its
// first chunk, which gives the size (lossless VP8L, extended VP8X or lossy VP8).
constexpr std::size_t webp_header_bytes = 30;
static_assert(webp_header_bytes <= png_header_bytes, "a page reads png_header_bytes of any image");

// What the first `n` bytes of a WebP file say.
PngHeader parse_webp_header(const unsigned char* bytes, std::size_t n);

// What the first `n` bytes of an image of the site say: a WebP (it begins
// with RIFF) or a PNG.
PngHeader parse_image_header(const unsigned char* bytes, std::size_t n);

// Reads the header of the file at `path` without decoding it; only a regular
// file is opened, and at most its first png_header_bytes are read.
PngHeader read_png_header(const std::string& path);

// The most bytes a PNG file of `size` (or a WebP, never larger) may take: its pixels stored
// uncompressed at the deepest format (8 bytes a pixel, a filter byte a row)
// and a mebibyte for the chunks around them. No encoder writes more; a
// response longer than this is not the image.
std::uint64_t png_bytes_at_most(platform::Size size);

}  // namespace content
