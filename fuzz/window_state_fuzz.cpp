// Fuzzes the window-state reader: any bytes give a place within bounds that
// reads back the same once written, or are refused with a one-line reason.
#include <string>

#include "app/window_state.h"
#include "fuzz_target.h"

namespace {

std::string check_window_state(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::WindowPlace place;
    std::string error;
    if (!app::parse_window_state(text, place, error)) {
        if (error.empty()) return "refused without a reason";
        if (error.find('\n') != std::string::npos) return "a reason of more than one line";
        if (place != platform::WindowPlace{}) return "a refused file changed the place";
        return {};
    }
    auto side = [](int v) { return v >= app::min_window_side && v <= app::max_window_side; };
    auto offset = [](int v) { return v >= -app::max_window_offset && v <= app::max_window_offset; };
    if (!side(place.width) || !side(place.height) || !offset(place.x) || !offset(place.y))
        return "a place out of bounds";
    platform::WindowPlace again;
    if (!app::parse_window_state(app::window_state_text(place), again, error) || again != place)
        return "the written place does not read back: " + error;
    return {};
}

}  // namespace

HADITH_FUZZ_TARGET(window_state, check_window_state)
