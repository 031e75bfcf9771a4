// Whether text is well-formed UTF-8, as a font draws it.
#pragma once

#include <string_view>

namespace base {

// True when `text` is well-formed UTF-8 without a NUL byte: no stray
// continuation byte, no cut or overlong sequence, no surrogate, nothing past
// U+10FFFF.
bool valid_utf8_text(std::string_view text);

}  // namespace base
