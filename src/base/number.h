// The one reader of numbers written in text: a whole word, within bounds.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace base {

// Longer words are refused unread: no number the app reads needs more.
constexpr std::size_t max_number_chars = 32;

// Reads the whole of `word` as a T (int, long, long long or double) between
// `min` and `max`, both included. A whole number is decimal digits after an
// optional '-'; a double may also have a fraction and an exponent. One
// leading '+' is taken too, as files and scripts written by hand may carry
// it. Anything else in the word, an empty or over-long word, a value out of
// bounds or out of the type's range, NaN and infinities give nothing.
template <typename T>
std::optional<T> parse_number(std::string_view word, T min, T max);

// The same into `out`, which keeps its value when the word is no such number.
template <typename T>
bool parse_number(std::string_view word, T min, T max, T& out) {
    const std::optional<T> v = parse_number(word, min, max);
    if (v) out = *v;
    return v.has_value();
}

// Reads the whole of `word` as std::from_chars reads a double in its general
// format: an optional '-', digits with an optional fraction (or a fraction
// alone), an optional exponent; no spaces, '+', hex, infinities or NaN. False
// when it is no such number or lies beyond a double's range. parse_number
// uses it where the standard library has no floating-point from_chars.
bool read_decimal(std::string_view word, double& out);

extern template std::optional<int> parse_number(std::string_view, int, int);
extern template std::optional<long> parse_number(std::string_view, long, long);
extern template std::optional<long long> parse_number(std::string_view, long long, long long);
extern template std::optional<double> parse_number(std::string_view, double, double);

}  // namespace base
