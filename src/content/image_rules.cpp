/*
 * Works out an image's size from its first bytes, without decoding pixels, and says whether a size
 * suits a role. read_png_header fills a buffer from a file for parse_png_header, while
 * parse_image_header takes bytes already in memory and picks a parser by their leading RIFF. The
 * parsers start with a problem set and clear it only once they store a size, so a result holds one
 * or the other. They apply no role limits; image_size_problem does that separately.
 */
#include "content/image_rules.h"

#include <cerrno>
#include <cstdint>

#include <unistd.h>

#include "base/regular_file.h"
#include "content/rules.h"

namespace content {

namespace {

// A page may be this many screens high: more would be decoded whole for one
// hadith, and no reader scrolls that far.
constexpr int page_screens = 8;

}  // namespace

ImageLimit image_limit(ImageRole role) {
    switch (role) {
    case ImageRole::page:
        return {screen_width, page_screens * screen_height, "a page"};
    case ImageRole::overlay:
        return {screen_width, page_screens * screen_height, "an overlay"};
    case ImageRole::control:
        return {screen_width, screen_height, "an image off the page"};
    }
    return {screen_width, screen_height, "an image"};
}

std::string image_size_problem(ImageRole role, platform::Size size) {
    const ImageLimit limit = image_limit(role);
    // Both limits are inclusive: a page 10240 px high passes, one of 10241 gets a message.
    if (size.w <= limit.width && size.h <= limit.height) return {};
    return std::to_string(size.w) + "x" + std::to_string(size.h) + " px; " + limit.what + " is at most " +
           std::to_string(limit.width) + "x" + std::to_string(limit.height);
}

PngHeader parse_png_header(const unsigned char* h, std::size_t n) {
    PngHeader header;
    header.problem = "not a PNG image";
    if (n < png_header_bytes) return header;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i) {
        if (h[i] != signature[i]) return header;
    }
    auto be32 = [&](int at) {
        // Widened before shifting, since a byte of 0x80 or more shifted by 24 would not fit a
        // signed int.
        return (std::uint32_t(h[at]) << 24) | (std::uint32_t(h[at + 1]) << 16) | (std::uint32_t(h[at + 2]) << 8) |
               std::uint32_t(h[at + 3]);
    };
    if (be32(8) != 13 || h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return header;
    const std::uint32_t w = be32(16), ht = be32(20);
    // The format allows up to 2^31 - 1 each way; zero is no image.
    if (w == 0 || ht == 0 || w > 0x7fffffffu || ht > 0x7fffffffu) return header;
    header.size = platform::Size{static_cast<int>(w), static_cast<int>(ht)};
    header.problem.clear();
    return header;
}

PngHeader parse_webp_header(const unsigned char* h, std::size_t n) {
    PngHeader header;
    header.problem = "not a WebP image";
    if (n < webp_header_bytes || h[0] != 'R' || h[1] != 'I' || h[2] != 'F' || h[3] != 'F' || h[8] != 'W' ||
        h[9] != 'E' || h[10] != 'B' || h[11] != 'P' || h[12] != 'V' || h[13] != 'P' || h[14] != '8') {
        return header;
    }
    // Little-endian, so it starts at the last byte: D0 02 gives 0x02D0, 720.
    auto le = [&](int at, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | h[at + i];
        return v;
    };
    std::uint32_t w = 0, ht = 0;
    if (h[15] == 'L' && h[20] == 0x2f) {
        // Lossless: 14 bits of width - 1, then 14 of height - 1.
        const std::uint32_t bits = le(21, 4);
        w = (bits & 0x3fff) + 1;
        ht = ((bits >> 14) & 0x3fff) + 1;
    } else if (h[15] == 'X') {
        // Extended: 24 bits each of canvas width - 1 and height - 1.
        w = le(24, 3) + 1;
        ht = le(27, 3) + 1;
    } else if (h[15] == ' ' && h[23] == 0x9d && h[24] == 0x01 && h[25] == 0x2a) {
        // Lossy: a key frame's 14-bit width and height.
        w = le(26, 2) & 0x3fff;
        // The mask drops the top two bits, which hold a scaling hint and not part of the size.
        ht = le(28, 2) & 0x3fff;
    }
    // Still zero when no branch matched, so an unknown chunk kind is refused here too.
    if (w == 0 || ht == 0) return header;
    header.size = platform::Size{static_cast<int>(w), static_cast<int>(ht)};
    header.problem.clear();
    return header;
}

PngHeader parse_image_header(const unsigned char* h, std::size_t n) {
    // A RIFF file too short for a WebP header still goes to that parser, which refuses it.
    if (n >= 4 && h[0] == 'R' && h[1] == 'I' && h[2] == 'F' && h[3] == 'F') return parse_webp_header(h, n);
    return parse_png_header(h, n);
}

PngHeader read_png_header(const std::string& path) {
    const base::RegularFile file = base::open_regular_file(path);
    if (!file.is_open()) {
        PngHeader header;
        header.problem = file.problem();
        return header;
    }
    unsigned char h[png_header_bytes];
    std::size_t got = 0;
    // One read may return fewer bytes than asked. End of file or an error leaves `got` short, and
    // the parser then reports "not a PNG image".
    while (got < sizeof h) {
        const ssize_t n = ::read(file.fd(), h + got, sizeof h - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return parse_png_header(h, got);
}

std::uint64_t png_bytes_at_most(platform::Size size) {
    // A negative side counts as 0; cast directly, it would become a huge unsigned number.
    const std::uint64_t w = static_cast<std::uint64_t>(size.w > 0 ? size.w : 0);
    const std::uint64_t h = static_cast<std::uint64_t>(size.h > 0 ? size.h : 0);
    // For 720x1280, a row takes 5761 bytes, so 7374080 for the rows and 8422656 with the mebibyte.
    return h * (1 + 8 * w) + (std::uint64_t(1) << 20);
}

}  // namespace content
