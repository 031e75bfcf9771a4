// What a scenario's screenshot shows, summed up for the checks.
#include "e2e/scenarios/shot.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/sdl/sdl_picture.h"

namespace scenarios {

// Counts the colours found on a grid of every fifth pixel, so a screen of one flat colour gives
// varied 0 and a drawn one more. A picture that cannot be loaded or has no size returns the
// defaults, read false.
PictureSummary summarise_picture(const std::string& path) {
    PictureSummary out;
    platform::sdl::Picture p;
    if (!platform::sdl::load_picture(path, p) || p.width <= 0 || p.height <= 0) return out;
    out.read = true;
    out.width = p.width;
    out.height = p.height;
    std::unordered_map<std::uint32_t, int> seen;
    int samples = 0;
    for (int y = 1; y < p.height; y += 5) {
        for (int x = 1; x < p.width; x += 5) {
            const platform::Color c = p.at(x, y);
            ++seen[(static_cast<std::uint32_t>(c.r) << 16) | (c.g << 8) | c.b];
            ++samples;
        }
    }
    int most = 0;
    for (const auto& kv : seen) most = std::max(most, kv.second);
    out.colours = static_cast<int>(std::min<std::size_t>(seen.size(), 4096));
    // The grid starts at 1, so a picture one pixel wide or high has no samples. With 90 of 100
    // samples alike this gives 0.1.
    out.varied = samples ? 1.0 - static_cast<double>(most) / samples : 0;
    return out;
}

}  // namespace scenarios
