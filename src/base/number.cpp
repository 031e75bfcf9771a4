// Numbers read with std::from_chars: no locale, no leading spaces, no hex.
#include "base/number.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

namespace base {

template <typename T>
std::optional<T> parse_number(std::string_view word, T min, T max) {
    if (word.size() > max_number_chars) return std::nullopt;
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
        // "+-1" is no number.
        if (!word.empty() && word.front() == '-') return std::nullopt;
    }
    if (word.empty()) return std::nullopt;
    const char* end = word.data() + word.size();
    T value{};
    std::from_chars_result read;
    if constexpr (std::is_floating_point_v<T>) {
        read = std::from_chars(word.data(), end, value, std::chars_format::general);
    } else {
        read = std::from_chars(word.data(), end, value, 10);
    }
    if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    if (!(value >= min && value <= max)) return std::nullopt;
    return value;
}

template std::optional<int> parse_number(std::string_view, int, int);
template std::optional<long> parse_number(std::string_view, long, long);
template std::optional<long long> parse_number(std::string_view, long long, long long);
template std::optional<double> parse_number(std::string_view, double, double);

}  // namespace base
