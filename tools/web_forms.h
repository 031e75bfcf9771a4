// The web forms of a content pack, as hadith-web-pack --web-forms writes them
// into a site: what a phone fetches over a slow network and keeps offline.
//
// - Images: each PNG as lossless WebP (the same pixels, alpha's colours kept),
//   the menu's in one bundle, the reader's (the list's buttons, the bar) in
//   a second and the other small ones (the captions, the other screens') in
//   a third, each image a slice of its bundle; pages and overlays a file each.
// - Texts: every text file the app reads before its first frame in one
//   bundle, those it reads after the first screen (the words) in another.
// - Sounds: each recitation cut at its segments' bounds (found by the
//   segment's samples in the recitation) into pieces that together are the
//   whole recitation, each piece in every form (Ogg Vorbis first, FLAC for an
//   engine that cannot decode the first exactly); a segment's sound is its
//   piece, no second copy. A tiny probe in each form lets the page find the
//   form its engine decodes to the exact frame count.
// The index names them all (content/pack_index.h); the desktop pack is untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "content/pack_index.h"

namespace webforms {

// A decoded image: 8-bit R, G, B, A a pixel, rows top to bottom.
struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

// Decodes a PNG file; false with `why` when it cannot be.
bool decode_png(const std::filesystem::path& file, Rgba& out, std::string& why);
// Lossless WebP of the pixels, every colour kept (also under transparent pixels).
bool encode_webp(const Rgba& image, std::string& webp, std::string& why);
bool decode_webp(const std::string& webp, Rgba& out);

struct Options {
    // Vorbis's quality, -0.1 to 1. Measured on speech (espeak-ng's, mono, at
    // 44.1 kHz): -0.1 is 33.5 kbit/s, 0 49.0, 0.1 59.4, 0.2 63.5; so the
    // lowest, which keeps 45 minutes of a reciter's speech near 11 MB, and a
    // real-sized edition's offline copy within 15 MB.
    double vorbis_quality = -0.1;
    int threads = 4;
};

// Writes the web forms of `pack` (whose index is `index`) into `out`, and
// changes `index` to name them. `replaced` gets every file of the pack the
// forms stand for (not to be copied as it is), `written` every file written.
// False with `why` naming the file that could not be made.
bool write_web_forms(const std::filesystem::path& pack, content::PackIndex& index, const std::filesystem::path& out,
                     const Options& options, std::set<std::string>& replaced, std::set<std::string>& written,
                     std::string& why);

}  // namespace webforms
