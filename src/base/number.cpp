// Numbers read with std::from_chars: no locale, no leading spaces, no hex.
#include "base/number.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace base {

bool read_decimal(std::string_view word, double& out) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
        return i - from;
    };
    if (i < word.size() && word[i] == '-') ++i;
    std::size_t mantissa = digits();
    if (i < word.size() && word[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    if (i != word.size()) return false;
    // The checked word holds nothing strtod reads otherwise but the decimal
    // point, which is '.' in the "C" locale every program starts in.
    const std::string text(word);
    const char* point = std::localeconv()->decimal_point;
    if (point[0] != '.' || point[1] != '\0') return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return false;
    // Beyond the range strtod says ERANGE, as from_chars does; a value too
    // small to keep any digit comes back as zero with it.
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return false;
    out = value;
    return true;
}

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
    if constexpr (std::is_floating_point_v<T>) {
#ifdef __cpp_lib_to_chars
        const std::from_chars_result read = std::from_chars(word.data(), end, value, std::chars_format::general);
        if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
#else
        if (!read_decimal(word, value)) return std::nullopt;
#endif
    } else {
        const std::from_chars_result read = std::from_chars(word.data(), end, value, 10);
        if (read.ec != std::errc() || read.ptr != end) return std::nullopt;
    }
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
