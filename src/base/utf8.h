// Whether text is well-formed UTF-8, as a font draws it, and whether a line
// of it may be shown where the app does not draw it itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

// True when `text` is well-formed UTF-8 without a NUL byte: no stray
// continuation byte, no cut or overlong sequence, no surrogate, nothing past
// U+10FFFF.
bool valid_utf8_text(std::string_view text);

// The first character of well-formed UTF-8 `text` that a line shown beyond
// the app's own drawing (the desktop's media controls, the browser's media
// session) must not hold: a C0 or C1 control or DEL, a line or paragraph
// separator, which would break the line, or a bidirectional embedding,
// override or isolate, which would turn the text after it around. None when
// it holds none (or is not well-formed, which valid_utf8_text tells).
std::optional<char32_t> first_control_character(std::string_view text);

// A code point as a message names it: "U+202E".
std::string code_point_name(char32_t c);

}  // namespace base
