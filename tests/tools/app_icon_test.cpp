// make_app_icon: the icon on its own tile with clear corners, and the
// maskable form, whose tile fills the square and whose book and star keep
// inside the middle circle that a phone's crop of any shape leaves.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "e2e/run_binary.h"
#include "platform/sdl/png_decoder.h"
#include "support/app_harness.h"

namespace {

namespace fs = std::filesystem;

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// The icon make_app_icon painted at `size`, as RGBA pixels.
class Painted {
public:
    Painted(bool maskable, int size) {
        const std::string name = maskable ? "icon-maskable" : "icon";
        std::vector<std::string> args = {dir_.path(), name, std::to_string(size)};
        if (maskable) args.insert(args.begin(), "--maskable");
        const e2e::RunResult r = e2e::run_program(HADITH_MAKE_APP_ICON_BIN, args, {}, dir_.path());
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const std::string sized = std::to_string(size) + "x" + std::to_string(size);
        std::string problem;
        SDL_Surface* read = platform::sdl::decode_png(
            (fs::path(dir_.path()) / sized / "apps" / (name + ".png")).string(), problem);
        EXPECT_NE(read, nullptr) << problem;
        if (!read) return;
        pixels_.reset(SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGBA32, 0));
        SDL_FreeSurface(read);
    }
    bool ok() const { return pixels_ != nullptr; }
    int size() const { return pixels_->w; }
    Rgba at(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(pixels_->pixels) + y * pixels_->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

private:
    testing_support::TempDir dir_;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> pixels_{nullptr, SDL_FreeSurface};
};

TEST(AppIcon, TheMaskableFormKeepsTheBookInsideTheSafeCircleOnATileFillingTheSquare) {
    const Painted icon(true, 128);
    ASSERT_TRUE(icon.ok());
    const double middle = icon.size() / 2.0, safe = 0.4 * icon.size();
    const Rgba tile = icon.at(0, 0);
    EXPECT_EQ(tile.a, 255);
    int drawn_inside = 0;
    for (int y = 0; y < icon.size(); ++y) {
        for (int x = 0; x < icon.size(); ++x) {
            const bool outside = std::hypot(x + 0.5 - middle, y + 0.5 - middle) > safe;
            if (outside) {
                ASSERT_EQ(icon.at(x, y), tile) << "at " << x << "," << y;
            } else {
                drawn_inside += !(icon.at(x, y) == tile);
            }
        }
    }
    // The book and the star cover a good part of the circle.
    EXPECT_GT(drawn_inside, static_cast<int>(0.25 * 3.14159 * safe * safe));
}

TEST(AppIcon, TheIconOfTheThemeHasClearCornersAroundItsTile) {
    const Painted icon(false, 128);
    ASSERT_TRUE(icon.ok());
    const int last = icon.size() - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
        EXPECT_EQ(icon.at(x, y).a, 0) << "at " << x << "," << y;
    }
    EXPECT_EQ(icon.at(icon.size() / 2, icon.size() / 2).a, 255);
}

}  // namespace
