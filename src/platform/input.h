// The neutral input event every backend turns its native events into.
#pragma once

namespace platform {

struct InputEvent {
    enum class Type { press, move, release, back };
    Type type = Type::press;
    // Logical screen coordinates of the touch point (unused for back).
    double x = 0;
    double y = 0;
};

}  // namespace platform
