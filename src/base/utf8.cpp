// Reading UTF-8 one code point at a time.
#include "base/utf8.h"

#include <cstdio>

namespace base {

namespace {

// The code point at text[i] and the bytes it takes, or 0 bytes when no
// well-formed sequence starts there.
std::size_t decode_at(std::string_view text, std::size_t i, char32_t& code) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        code = c;
        return 1;
    }
    int extra = 0;
    char32_t lowest = 0;  // the smallest code point this many bytes may carry
    if ((c & 0xE0) == 0xC0) {
        extra = 1, lowest = 0x80, code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2, lowest = 0x800, code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3, lowest = 0x10000, code = c & 0x07;
    } else {
        return 0;
    }
    if (text.size() - i <= static_cast<std::size_t>(extra)) return 0;  // cut short
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return static_cast<std::size_t>(extra) + 1;
}

bool is_line_control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||  // C0, DEL and C1
           c == 0x2028 || c == 0x2029 ||               // line and paragraph separators
           (c >= 0x202A && c <= 0x202E) ||             // embeddings and overrides
           (c >= 0x2066 && c <= 0x2069);               // isolates
}

}  // namespace

bool valid_utf8_text(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t n = decode_at(text, i, code);
        if (n == 0 || code == 0) return false;
        i += n;
    }
    return true;
}

std::optional<char32_t> first_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t n = decode_at(text, i, code);
        if (n == 0) return std::nullopt;
        if (is_line_control(code)) return code;
        i += n;
    }
    return std::nullopt;
}

std::string code_point_name(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

}  // namespace base
