// The number reader: whole words only, bounds included, no NaN or infinity.
#include "base/number.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <string>

namespace {

// Checks that base::parse_number takes a word only as a whole and only within inclusive bounds,
// and that base::read_decimal gives the same answers as std::from_chars. Tables of words run
// through one call per row: an empty optional means refused, and the word is printed when a row
// fails. The last tests cover the form that writes to an out parameter and the limit on a word's
// length.
struct WholeCase {
    const char* word;
    int min, max;
    std::optional<int> expected;
};

TEST(ParseNumber, ReadsWholeNumbersWithinTheirBounds) {
    const WholeCase table[] = {
        {"42", 0, 100, 42},
        {"0", 0, 100, 0},
        {"-7", -10, 10, -7},
        {"+7", -10, 10, 7},            // a written '+' is taken
        {"007", 0, 100, 7},            // so are leading zeros
        {"64", 64, 16384, 64},         // both bounds are included
        {"16384", 64, 16384, 16384},
        {"63", 64, 16384, std::nullopt},
        {"16385", 64, 16384, std::nullopt},
        {"-1", 0, 100, std::nullopt},
        {"2147483647", INT_MIN, INT_MAX, INT_MAX},
        {"-2147483648", INT_MIN, INT_MAX, INT_MIN},
        {"2147483648", INT_MIN, INT_MAX, std::nullopt},  // past the type
        {"99999999999999999999", INT_MIN, INT_MAX, std::nullopt},
        {"", 0, 100, std::nullopt},
        {"+", 0, 100, std::nullopt},
        {"-", 0, 100, std::nullopt},
        {"++1", 0, 100, std::nullopt},
        {"+-1", -10, 10, std::nullopt},
        {" 1", 0, 100, std::nullopt},  // the whole word is the number
        {"1 ", 0, 100, std::nullopt},
        {"1x", 0, 100, std::nullopt},
        {"1.5", 0, 100, std::nullopt},  // not whole
        {"1e2", 0, 1000, std::nullopt},
        {"0x10", 0, 100, std::nullopt},
    };
    for (const WholeCase& c : table) {
        EXPECT_EQ(base::parse_number<int>(c.word, c.min, c.max), c.expected) << "'" << c.word << "'";
    }
}

struct DecimalCase {
    const char* word;
    std::optional<double> expected;
};

TEST(ParseNumber, ReadsDecimalsWithinTheirBounds) {
    // The bounds, -100000 and 100000, stand in the loop below, not in the rows. The fractions here
    // are sums of powers of two, so a double holds them exactly and plain equality is enough.
    const DecimalCase table[] = {
        {"1.5", 1.5},
        {"-5.5", -5.5},
        {"+2.25", 2.25},
        {".5", 0.5},
        {"1e3", 1000},
        {"-100000", -100000},  // both bounds are included
        {"100000", 100000},
        {"100000.001", std::nullopt},
        {"1e9", std::nullopt},
        {"1e400", std::nullopt},  // past the type
        {"nan", std::nullopt},
        {"NaN", std::nullopt},
        {"inf", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {"0x1p3", std::nullopt},
        {"1,5", std::nullopt},
        {"1.5.", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
    };
    for (const DecimalCase& c : table) {
        EXPECT_EQ(base::parse_number<double>(c.word, -100000.0, 100000.0), c.expected) << "'" << c.word << "'";
    }
}

// The reader used where the standard library has no floating-point
// from_chars takes and gives exactly what from_chars does.
TEST(ReadDecimal, AgreesWithFromChars) {
    // '+1' must be refused here, as from_chars takes no leading plus, although parse_number
    // accepts one.
    const char* const words[] = {
        "0",     "-0",      "1.5",    "-5.5",   ".5",      "5.",      "-.5",   "1e3",    "1E3",     "1e+3",
        "1e-3",  "2.5e-10", "123456789.123456789", "1e308",  "1e309",   "-1e309", "1e-320", "1e-400", "1e",
        "1e+",   "e3",      ".",      "-",      "",        "+1",      " 1",    "1 ",     "0x1p3",   "nan",
        "inf",   "-inf",    "1,5",    "1.5.",   "1..5",    "--1",     "1e3.5", "0.1",    "1e0",     "00012",
    };
    for (const char* word : words) {
        const std::string_view w(word);
        double expected = -7, got = -7;
        const std::from_chars_result r = std::from_chars(w.data(), w.data() + w.size(), expected,
                                                         std::chars_format::general);
        // from_chars alone is too generous: it stops after 1.5 in '1.5.' and after 0 in '0x1p3'
        // and still reports success, and it accepts inf and nan. Hence the checks that the end was
        // reached and that the value is finite.
        const bool whole = r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(expected);
        const bool read = base::read_decimal(w, got);
        EXPECT_EQ(read, whole) << "'" << word << "'";
        if (read && whole) {
            // Compared exactly, so both must round alike; only the sign of a zero goes unnoticed,
            // since -0.0 equals 0.0.
            EXPECT_EQ(got, expected) << "'" << word << "'";
        }
    }
}

TEST(ParseNumber, LeavesItsTargetAloneOnABadWord) {
    int out = 5;
    EXPECT_FALSE(base::parse_number("12x", 0, 100, out));
    EXPECT_EQ(out, 5);
    EXPECT_TRUE(base::parse_number("12", 0, 100, out));
    EXPECT_EQ(out, 12);
}

TEST(ParseNumber, RefusesOverlongWordsUnread) {
    // Zeros and a final 1 make a word of exactly max_number_chars characters with the value 1. One
    // more zero leaves the value at 1, so the refusals below can come only from the length.
    const std::string longest = std::string(base::max_number_chars - 1, '0') + "1";
    EXPECT_EQ(base::parse_number<long long>(longest, 0, 10), 1);
    EXPECT_EQ(base::parse_number<long long>("0" + longest, 0, 10), std::nullopt);
    EXPECT_EQ(base::parse_number<double>("0" + longest, 0, 10), std::nullopt);
}

}  // namespace
