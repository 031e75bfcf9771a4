// An edition's own icon, the picture a phone shows for its site: icon.png in
// the edition's source folder (or, as every file, its base's), a square 8-bit
// RGB or RGBA PNG. It is read whole before any icon is made from it, and
// anything else in its place is refused with the reason a message gives.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <memory>
#include <string>

#include "edition.h"

namespace pack {

constexpr const char* edition_icon_name = "icon.png";
// Its side: large enough for the largest icon a site lists, small enough to
// be decoded at once (4096 x 4096 x 4 bytes is 64 MiB).
constexpr int edition_icon_smallest = 512;
constexpr int edition_icon_largest = 4096;

// The icon.png along the edition's chain, the source's first; empty when no
// folder of the chain holds one. Anything by that name counts, a folder or a
// broken link too, so that it is refused rather than passed over.
fs::path edition_icon_path(const Edition& edition);

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// The icon at `path` decoded into an image surface, or null with the reason
// in `why` ("not square (600x400 px)", "a palette PNG", "cannot be decoded
// (...)"): its header is checked before a pixel is decoded.
Surface read_edition_icon(const fs::path& path, std::string& why);

}  // namespace pack
