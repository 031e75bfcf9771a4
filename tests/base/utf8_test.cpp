// Well-formed UTF-8 is told from text a font would draw as blanks or boxes.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs base::valid_utf8_text over sound and broken byte sequences and compares its verdict. Two
// rows sit on either side of a limit: F4 8F BF BF is the last code point, U+10FFFF, and F4 90 80
// 80 the first value past it.
TEST(Utf8, TellsWellFormedTextFromEveryKindOfBrokenSequence) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        // A std::string made with the s suffix keeps the bytes after the NUL; a plain literal
        // would end there.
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

}  // namespace
