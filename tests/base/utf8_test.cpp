// Well-formed UTF-8 is told from text a font would draw as blanks or boxes,
// and a line the media controls may show from one with a character that
// would break it or turn it around.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds two tables of short strings to the UTF-8 checks, one asking whether the whole text is well
// formed, the other which unwanted character comes first. The rows sit on both sides of each
// limit, so a range that is off by one fails by name. The formatting of a code point for messages
// is checked at the end.
TEST(Utf8, TellsWellFormedTextFromEveryKindOfBrokenSequence) {
    using namespace std::string_literals;
    // The text is a std::string, and the NUL row has the s suffix, because a plain literal would
    // be cut at its NUL and pass as valid. The upper limit is tried from both sides: F4 8F BF BF
    // is U+10FFFF, the last code point, and F4 90 80 80 would be U+110000.
    const struct {
        const char* name;
        std::string text;
        bool valid;
    } cases[] = {
        {"empty", "", true},
        {"plain", "Hadith 1: a title#second line", true},
        {"Arabic", "\u0627\u0644\u062d\u062f\u064a\u062b", true},
        {"four bytes", "\U0001F600", true},
        {"last code point", "\xF4\x8F\xBF\xBF", true},
        {"NUL", "Hadith\0 1"s, false},
        {"stray continuation", "a\x80z", false},
        {"cut at the end", "a\xD8", false},
        {"cut by a plain byte", "\xE0\xA0z", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past the last code point", "\xF4\x90\x80\x80", false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false},
        {"Latin-1", "caf\xE9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(base::valid_utf8_text(c.text), c.valid) << c.name;
}

TEST(Utf8, FindsTheFirstCharacterALineShownOutsideTheAppMustNotHold) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string text;
        char32_t found;  // 0: none
    } cases[] = {
        {"plain", "Demo edition", 0},
        {"Arabic with its right-to-left mark", "\u0627\u0644\u062d\u062f\u064a\u062b\u200F", 0},
        {"a tab", "Demo\tedition", 0x09},
        {"an escape", "Demo \x1b[31medition", 0x1B},
        {"DEL", "Demo\x7f", 0x7F},
        {"next line, a C1 control", "Demo\u0085edition", 0x85},
        {"the last C1 control", "Demo\u009F", 0x9F},
        {"a right-to-left override", "Demo \u202Enoitide", 0x202E},
        {"a left-to-right embedding", "\u202ADemo", 0x202A},
        {"a first-strong isolate", "Demo \u2068x", 0x2068},
        {"a line separator", "Demo\u2028edition", 0x2028},
        {"the first of two", "\u202E\u0085", 0x202E},
        {"just past the C1 controls", "Demo\u00A0edition", 0},
        {"just past the isolates", "Demo\u206Aedition", 0},
    };
    for (const auto& c : cases) {
        const std::optional<char32_t> found = base::first_control_character(c.text);
        // An empty result becomes 0 to match the table, so a row whose text holds a NUL could not
        // be told from one where nothing is found.
        EXPECT_EQ(found.value_or(0), c.found) << c.name;
    }
    // The number is in capital hex, filled with zeros to four digits: 0x85 gives U+0085.
    EXPECT_EQ(base::code_point_name(0x202E), "U+202E");
    EXPECT_EQ(base::code_point_name(0x85), "U+0085");
}

}  // namespace
