/*
 * Walks the text once, decoding one code point per step from its lead byte, and stops at the first
 * byte or sequence that breaks the rules; empty text passes.
 */
#include "base/utf8.h"

namespace base {

bool valid_utf8_text(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned lowest = 0;  // the smallest code point this many bytes may carry
        unsigned code = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, lowest = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, lowest = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, lowest = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // Keeps the reads below inside the view: a three-byte lead with two bytes left gives 2 <=
        // 2 and is refused.
        if (text.size() - i <= static_cast<std::size_t>(extra)) return false;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The bytes C0 80 have the right bit pattern but decode to 0, under the lowest 0x80, so
        // they fail here.
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

}  // namespace base
