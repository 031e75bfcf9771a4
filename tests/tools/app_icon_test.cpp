// make_app_icon: the icon on its own tile with clear corners, and the
// maskable form, whose tile fills the square and whose book and star keep
// inside the middle circle that a phone's crop of any shape leaves. With an
// edition: the demo edition's icons are the app's own, byte for byte; another
// edition's colours paint its icon; its own icon.png is scaled down with a
// filter that averages (a fine pattern becomes an even grey) and, maskable,
// lies on a tile of its bar's colour inside the safe circle; a bad icon.png is
// refused with one line naming it and why, and nothing is written.
#include <gtest/gtest.h>

#include <SDL.h>
#include <png.h>

#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes a PNG of `w` x `h` in the given depth and colour type, its pixels
// from `pixel` (R, G, B, A; a grey PNG takes R, a palette PNG index 0), or
// only its signature and header when `header_only`.
void write_png(const fs::path& path, int w, int h, int depth, int type,
               const std::function<std::array<int, 4>(int, int)>& pixel, bool header_only = false) {
    fs::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        FAIL() << "cannot write " << path;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette{0, 0, 0};
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, &palette, 1);
    png_write_info(png, info);
    if (!header_only) {
        const int channels = png_get_channels(png, info), bytes = depth / 8;
        std::vector<png_byte> row(static_cast<std::size_t>(w) * channels * bytes);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::array<int, 4> p = type == PNG_COLOR_TYPE_PALETTE ? std::array<int, 4>{} : pixel(x, y);
                for (int c = 0; c < channels; ++c) {
                    for (int b = 0; b < bytes; ++b) row[(x * channels + c) * bytes + b] = static_cast<png_byte>(p[c]);
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

const auto grey = [](int, int) { return std::array<int, 4>{128, 128, 128, 255}; };

// make_app_icon run in a folder of its own, and the icons it made there.
class Icons {
public:
    e2e::RunResult make(std::vector<std::string> options, const std::string& name, int size) const {
        options.insert(options.end(), {out().string(), name, std::to_string(size)});
        return e2e::run_program(HADITH_MAKE_APP_ICON_BIN, options, {}, dir_.path());
    }
    fs::path out() const { return fs::path(dir_.path()) / "icons"; }
    fs::path file(const std::string& name, int size) const {
        const std::string sized = std::to_string(size) + "x" + std::to_string(size);
        return out() / sized / "apps" / (name + ".png");
    }
    fs::path edition() const { return fs::path(dir_.path()) / "edition"; }

private:
    testing_support::TempDir dir_;
};

// An icon's pixels, as RGBA.
class Pixels {
public:
    explicit Pixels(const fs::path& file) {
        std::string problem;
        SDL_Surface* read = platform::sdl::decode_png(file.string(), problem);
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
    Rgba at_part(double x, double y) const { return at(static_cast<int>(x * size()), static_cast<int>(y * size())); }
    // Every pixel outside the maskable form's safe circle is `tile`.
    void expect_only_the_tile_outside_the_safe_circle(Rgba tile) const {
        const double middle = size() / 2.0, safe = 0.4 * size();
        for (int y = 0; y < size(); ++y) {
            for (int x = 0; x < size(); ++x) {
                if (std::hypot(x + 0.5 - middle, y + 0.5 - middle) > safe) {
                    ASSERT_EQ(at(x, y), tile) << x << "," << y;
                }
            }
        }
    }

private:
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> pixels_{nullptr, SDL_FreeSurface};
};

Pixels painted(const Icons& icons, bool maskable, int size, std::vector<std::string> options = {}) {
    const std::string name = maskable ? "icon-maskable" : "icon";
    if (maskable) options.insert(options.begin(), "--maskable");
    const e2e::RunResult r = icons.make(options, name, size);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Pixels(icons.file(name, size));
}

TEST(AppIcon, TheMaskableFormKeepsTheBookInsideTheSafeCircleOnATileFillingTheSquare) {
    const Icons icons;
    const Pixels icon = painted(icons, true, 128);
    ASSERT_TRUE(icon.ok());
    const double middle = icon.size() / 2.0, safe = 0.4 * icon.size();
    const Rgba tile = icon.at(0, 0);
    EXPECT_EQ(tile.a, 255);
    icon.expect_only_the_tile_outside_the_safe_circle(tile);
    int drawn_inside = 0;
    for (int y = 0; y < icon.size(); ++y) {
        for (int x = 0; x < icon.size(); ++x) {
            const bool inside = std::hypot(x + 0.5 - middle, y + 0.5 - middle) <= safe;
            drawn_inside += inside && !(icon.at(x, y) == tile);
        }
    }
    // The book and the star cover a good part of the circle.
    EXPECT_GT(drawn_inside, static_cast<int>(0.25 * 3.14159 * safe * safe));
}

TEST(AppIcon, TheIconOfTheThemeHasClearCornersAroundItsTile) {
    const Icons icons;
    const Pixels icon = painted(icons, false, 128);
    ASSERT_TRUE(icon.ok());
    const int last = icon.size() - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
        EXPECT_EQ(icon.at(x, y).a, 0) << "at " << x << "," << y;
    }
    EXPECT_EQ(icon.at(icon.size() / 2, icon.size() / 2).a, 255);
}

// Each icon the site lists.
struct SiteIcon {
    bool maskable;
    int size;
};
const SiteIcon site_icons[] = {{false, 192}, {false, 512}, {true, 512}};

TEST(AppIcon, TheDemoEditionsIconsAreTheAppsOwnByteForByte) {
    for (const SiteIcon& each : site_icons) {
        SCOPED_TRACE(std::to_string(each.size) + (each.maskable ? " maskable" : ""));
        const Icons own, demo;
        painted(own, each.maskable, each.size);
        painted(demo, each.maskable, each.size, {"--edition", HADITH_DEMO_EDITION_SOURCE});
        const std::string name = each.maskable ? "icon-maskable" : "icon";
        const std::string bytes = bytes_of(own.file(name, each.size));
        EXPECT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == bytes_of(demo.file(name, each.size)));
    }
}

TEST(AppIcon, AnEditionsColoursPaintItsTileRimPagesAndLines) {
    const Icons icons;
    write(icons.edition() / "edition.ini",
          "[colours]\nbar = #204060\nrule = #e0d0a0\npaper = #f0f8ff\nheading = #103050c0\n");
    const std::vector<std::string> edition = {"--edition", icons.edition().string()};
    const Pixels icon = painted(icons, false, 256, edition);
    ASSERT_TRUE(icon.ok());
    EXPECT_EQ(icon.at_part(0.055, 0.5), (Rgba{0xe0, 0xd0, 0xa0, 255})) << "the rim";
    EXPECT_EQ(icon.at_part(0.10, 0.5), (Rgba{0x20, 0x40, 0x60, 255})) << "the tile";
    // The right page, between its lines, and a line on it (opaque as all).
    EXPECT_EQ(icon.at_part(0.75, 0.70), (Rgba{0xf0, 0xf8, 0xff, 255})) << "a page";
    EXPECT_EQ(icon.at_part(0.70, 0.468), (Rgba{0x10, 0x30, 0x50, 255})) << "a line";
    const Pixels maskable = painted(icons, true, 128, edition);
    ASSERT_TRUE(maskable.ok());
    maskable.expect_only_the_tile_outside_the_safe_circle({0x20, 0x40, 0x60, 255});
}

TEST(AppIcon, AnEditionsOwnIconIsScaledDownAveragedAndMaskableOnItsBarsColour) {
    const Icons icons;
    // The icon in the base the edition takes its files from: its left half a
    // checkerboard of single pixels, its right half clear.
    const fs::path base = fs::path(icons.edition()).replace_filename("base");
    write(base / "edition.ini", "");
    write(icons.edition() / "edition.ini", "[edition]\nbase = ../base\n[colours]\nbar = #204060\n");
    write_png(base / "icon.png", 1024, 1024, 8, PNG_COLOR_TYPE_RGB_ALPHA, [](int x, int y) {
        const int v = (x + y) % 2 ? 255 : 0;
        return x < 512 ? std::array<int, 4>{v, v, v, 255} : std::array<int, 4>{255, 0, 0, 0};
    });
    const std::vector<std::string> edition = {"--edition", icons.edition().string()};

    const Pixels any = painted(icons, false, 192, edition);
    ASSERT_TRUE(any.ok());
    for (int y = 4; y < 188; ++y) {
        for (int x = 4; x < 92; ++x) {
            const Rgba p = any.at(x, y);
            ASSERT_NEAR(p.r, 128, 16) << x << "," << y;
            ASSERT_EQ(p.a, 255) << x << "," << y;
        }
        ASSERT_EQ(any.at(150, y).a, 0) << "150," << y;
    }

    const Pixels maskable = painted(icons, true, 512, edition);
    ASSERT_TRUE(maskable.ok());
    const Rgba tile{0x20, 0x40, 0x60, 255};
    maskable.expect_only_the_tile_outside_the_safe_circle(tile);
    // The icon, 0.8 / sqrt 2 of the width, about the middle: its clear half shows the tile.
    EXPECT_NEAR(maskable.at_part(0.30, 0.5).r, 128, 16);
    EXPECT_NEAR(maskable.at_part(0.30, 0.5).g, 128, 16);
    EXPECT_EQ(maskable.at_part(0.65, 0.5), tile);
    EXPECT_EQ(maskable.at_part(0.20, 0.5), tile);
}

TEST(AppIcon, ABadIconIsRefusedWithOneLineNamingItAndWhyAndNothingIsWritten) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string said;
    };
    const auto png = [](int w, int h, int depth, int type) {
        return [=](const fs::path& p) { write_png(p, w, h, depth, type, grey); };
    };
    const Case cases[] = {
        {"text", [](const fs::path& p) { write(p, "GIF89a, not a PNG at all"); }, "not a PNG image"},
        {"empty", [](const fs::path& p) { write(p, ""); }, "not a PNG image"},
        {"not square", png(640, 512, 8, PNG_COLOR_TYPE_RGB), "not square (640x512 px)"},
        {"too small", png(256, 256, 8, PNG_COLOR_TYPE_RGB_ALPHA), "too small (256x256 px)"},
        {"too large, its header alone",
         [](const fs::path& p) { write_png(p, 8192, 8192, 8, PNG_COLOR_TYPE_RGB, grey, true); },
         "too large (8192x8192 px)"},
        {"palette", png(512, 512, 8, PNG_COLOR_TYPE_PALETTE), "a palette PNG"},
        {"grey", png(512, 512, 8, PNG_COLOR_TYPE_GRAY), "a grey PNG"},
        {"grey and alpha", png(512, 512, 8, PNG_COLOR_TYPE_GRAY_ALPHA), "a grey PNG"},
        {"16-bit", png(512, 512, 16, PNG_COLOR_TYPE_RGB), "a 16-bit PNG"},
        {"cut short",
         [](const fs::path& p) {
             write_png(p, 512, 512, 8, PNG_COLOR_TYPE_RGB, [](int x, int y) {
                 return std::array<int, 4>{x * 7 % 256, y * 13 % 256, (x ^ y) % 256, 255};
             });
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         "cannot be decoded ("},
        {"a folder", [](const fs::path& p) { fs::create_directories(p); }, "a folder"},
        {"a link to nothing", [](const fs::path& p) { fs::create_symlink("nowhere.png", p); }, "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Icons icons;
        write(icons.edition() / "edition.ini", "");
        const fs::path icon = icons.edition() / "icon.png";
        c.make(icon);
        const e2e::RunResult r = icons.make({"--edition", icons.edition().string(), "--maskable"}, "icon", 512);
        EXPECT_EQ(r.exit_code, 1) << r.err;
        const std::string start = "make_app_icon: " + icon.string() + ": ";
        EXPECT_EQ(r.err.rfind(start, 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_FALSE(fs::exists(icons.out())) << "something was written";
    }
}

TEST(AppIcon, AnEditionsColourThatIsNoColourIsRefusedWithItsLine) {
    const Icons icons;
    write(icons.edition() / "edition.ini", "[colours]\nrule = gold\n");
    const e2e::RunResult r = icons.make({"--edition", icons.edition().string()}, "icon", 192);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "make_app_icon: " + (icons.edition() / "edition.ini:2").string() +
                         ": colours.rule 'gold' is not a colour #rrggbb or #rrggbbaa\n");
    EXPECT_FALSE(fs::exists(icons.out()));
}

}  // namespace
