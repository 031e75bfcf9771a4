// One line per measured figure, with its target beside it, for `make bench`.
#pragma once

#include <cstdio>
#include <string>

namespace bench {

// Prints "figure  value  (target ...)  ok|MISSED|n/a".
inline void print_figure(const std::string& figure, const std::string& value, const std::string& target,
                         bool met, bool measured = true) {
    std::printf("  %-46s %-30s target %-26s %s\n", figure.c_str(), value.c_str(), target.c_str(),
                !measured ? "n/a" : met ? "ok" : "MISSED");
    std::fflush(stdout);
}

// A measured value that has no target of its own.
inline void print_info(const std::string& figure, const std::string& value) {
    std::printf("  %-46s %s\n", figure.c_str(), value.c_str());
    std::fflush(stdout);
}

inline std::string format(const char* fmt, double a) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

inline std::string format(const char* fmt, double a, double b) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

}  // namespace bench
