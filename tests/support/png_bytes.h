// PNG files made byte by byte (their pixels in stored deflate blocks), so
// that a test can make any kind the format allows, or a header that lies.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

inline std::uint32_t png_crc32(const std::string& data) {
    std::uint32_t c = 0xffffffffu;
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

inline std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

inline std::string png_chunk(const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(png_crc32(type + data));
}

// What kind of PNG to make.
struct PngKind {
    int colour_type = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bit_depth = 8;    // 8 or 16 (8 for a palette)
    bool interlaced = false;
    bool palette_transparency = false;  // a tRNS chunk for a palette
    bool animated = false;              // the chunks of an animation of one frame around the image
};

// A PNG of w x h pixels of one mid grey (or palette entry 0), of the given kind.
inline std::string png_bytes(int w, int h, const PngKind& kind = {}) {
    const int samples = kind.colour_type == 2 ? 3 : kind.colour_type == 4 ? 2 : kind.colour_type == 6 ? 4 : 1;
    const std::size_t pixel_bytes = static_cast<std::size_t>(samples * kind.bit_depth / 8);
    const char value = kind.colour_type == 3 ? '\0' : static_cast<char>(0x80);
    // Scanlines of each pass: one pass, or the seven of Adam7.
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = kind.interlaced
                                         ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                                         : std::vector<Pass>{{0, 0, 1, 1}};
    std::string raw;
    for (const Pass& p : passes) {
        const int pw = w > p.x0 ? (w - p.x0 + p.dx - 1) / p.dx : 0;
        const int ph = h > p.y0 ? (h - p.y0 + p.dy - 1) / p.dy : 0;
        if (pw == 0 || ph == 0) continue;
        for (int y = 0; y < ph; ++y) {
            raw += '\0';
            raw += std::string(static_cast<std::size_t>(pw) * pixel_bytes, value);
        }
    }
    std::string z = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z += static_cast<char>(at + n == raw.size() ? 1 : 0);
        z += static_cast<char>(n & 0xff);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xff);
        z += static_cast<char>((~n >> 8) & 0xff);
        z += raw.substr(at, n);
    }
    z += be32((b << 16) | a);
    const std::string ihdr = be32(static_cast<std::uint32_t>(w)) + be32(static_cast<std::uint32_t>(h)) +
                             static_cast<char>(kind.bit_depth) + static_cast<char>(kind.colour_type) +
                             std::string(2, '\0') + static_cast<char>(kind.interlaced ? 1 : 0);
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr);
    if (kind.colour_type == 3) {
        png += png_chunk("PLTE", std::string("\x80\x80\x80\xff\x00\x00", 6));
        if (kind.palette_transparency) png += png_chunk("tRNS", std::string("\x40", 1));
    }
    if (kind.animated) {
        png += png_chunk("acTL", be32(1) + be32(0));
        png += png_chunk("fcTL", be32(0) + be32(static_cast<std::uint32_t>(w)) + be32(static_cast<std::uint32_t>(h)) +
                                     be32(0) + be32(0) + std::string("\0\x01\0\x01\0\0", 6));
    }
    return png + png_chunk("IDAT", z) + png_chunk("IEND", "");
}

// The signature and a whole IHDR of an 8-bit RGBA image of w x h, and no
// more: what a reader of sizes alone needs.
inline std::string png_header_bytes(int w, int h) {
    const std::string ihdr =
        be32(static_cast<std::uint32_t>(w)) + be32(static_cast<std::uint32_t>(h)) + std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr);
}

}  // namespace testing_support
