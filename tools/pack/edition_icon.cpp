// Reading an edition's icon: its header through the app's own PNG header
// reader, its pixels through libpng's simplified reader, which keeps its
// messages and never prints.
#include "edition_icon.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/regular_file.h"
#include "content/image_rules.h"

namespace pack {

namespace {

// Finds an edition's icon and turns it into a Cairo surface in stages, each of which can end in a
// null surface and a reason. The path search walks the edition's chain; the reader then settles
// shape and side from the header alone, lets libpng report the colour format, and decodes pixels
// only when both suit. The last stage rewrites libpng's byte order into Cairo's premultiplied
// words. Callers test the surface first and read the reason only when it is null.
std::string side_text(int side) { return std::to_string(side) + "x" + std::to_string(side); }

std::string size_text(platform::Size size) { return std::to_string(size.w) + "x" + std::to_string(size.h) + " px"; }

// What keeps a PNG of this header's format from being an icon, or empty.
std::string format_problem(const png_image& image) {
    // The palette test comes first because libpng sets the colour flag for a palette image too. A
    // 16-bit grey PNG is reported as grey, since colour is tested before depth.
    if (image.format & PNG_FORMAT_FLAG_COLORMAP) return "a palette PNG";
    if (!(image.format & PNG_FORMAT_FLAG_COLOR)) return "a grey PNG";
    if (image.format & PNG_FORMAT_FLAG_LINEAR) return "a 16-bit PNG";
    return {};
}

}  // namespace

fs::path edition_icon_path(const Edition& edition) {
    for (const fs::path& folder : edition.chain) {
        std::error_code ec;
        const fs::path icon = folder / edition_icon_name;
        // symlink_status looks at the link itself, so a broken link still exists here. An error
        // lands in ec and counts as no icon, and the next folder is asked.
        if (fs::exists(fs::symlink_status(icon, ec))) return icon;
    }
    return {};
}

Surface read_edition_icon(const fs::path& path, std::string& why) {
    auto refused = [&why](std::string reason) {
        why = std::move(reason);
        return Surface(nullptr, cairo_surface_destroy);
    };
    const std::string wanted = "an icon is a square 8-bit RGB or RGBA PNG from " + side_text(edition_icon_smallest) +
                               " to " + side_text(edition_icon_largest);
    const content::PngHeader header = content::read_png_header(path.string());
    if (!header.size) return refused(header.problem + "; " + wanted);
    const platform::Size size = *header.size;
    if (size.w != size.h) return refused("not square (" + size_text(size) + "); " + wanted);
    if (size.w < edition_icon_smallest) return refused("too small (" + size_text(size) + "); " + wanted);
    if (size.w > edition_icon_largest) return refused("too large (" + size_text(size) + "); " + wanted);

    base::RegularFile file = base::open_regular_file(path.string());
    std::FILE* stream = file.release_as_stdio();
    if (!stream) return refused(file.is_open() ? std::string("cannot be read") : file.problem());
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::string problem;
    std::vector<png_byte> rgba;
    if (!png_image_begin_read_from_stdio(&image, stream)) {
        problem = "cannot be decoded (" + std::string(image.message) + ")";
    } else if (const std::string format = format_problem(image); !format.empty()) {
        problem = format + "; " + wanted;
    } else {
        // Set between the begin and finish calls, this makes libpng convert, so an RGB file
        // arrives with alpha 255. It must precede PNG_IMAGE_SIZE, which counts 4 bytes a pixel
        // from it.
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
            problem = "cannot be decoded (" + std::string(image.message) + ")";
        }
    }
    // Success and failure meet here, so the reader's state and the stream are released before any
    // return.
    png_image_free(&image);
    std::fclose(stream);
    if (!problem.empty()) return refused(problem);

    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.w, size.h), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return refused("too large to be held");
    // Cairo keeps colours multiplied by alpha, one native-endian word a pixel.
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < size.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < size.w; ++x) {
            const png_byte* p = &rgba[(static_cast<std::size_t>(y) * size.w + x) * 4];
            const std::uint32_t a = p[3];
            // Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where plain
            // division gives 100. The result never exceeds alpha, as premultiplied colour
            // requires.
            auto multiplied = [a](std::uint32_t v) { return (v * a + 127) / 255; };
            row[x] = a << 24 | multiplied(p[0]) << 16 | multiplied(p[1]) << 8 | multiplied(p[2]);
        }
    }
    // The pixels were written behind Cairo's back, so it has to be told.
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace pack
