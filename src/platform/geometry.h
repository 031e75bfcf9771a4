// Plain value types shared by the scene runtime and the platform backends.
#pragma once

#include <cstdint>

namespace platform {

struct Size {
    int w = 0;
    int h = 0;
};

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

}  // namespace platform
