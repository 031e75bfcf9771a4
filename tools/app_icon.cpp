// make_app_icon [--maskable] DIR NAME SIZE...: paints the app's icon, an open
// book under an eight-pointed star on a dark tile, as DIR/SIZExSIZE/apps/NAME.png
// for each size. Every size is drawn from the shapes, not scaled from another.
// --maskable paints the form a phone crops to its own shape: the tile fills
// the square, and the book and star keep inside the middle circle of 80% of
// the width that every crop leaves.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/number.h"
#include "draw.h"

namespace {

using pack::Rgba;

const Rgba tile{58, 42, 35};
const Rgba rim{196, 154, 60};
const Rgba cover{150, 110, 50};
const Rgba page{250, 245, 232};
const Rgba ink{128, 84, 65};

using Points = std::vector<std::pair<double, double>>;

// The shapes are laid out on a unit square and scaled to the icon's size,
// shrunk by `shrink` about the middle.
Points scaled(const Points& unit, double size, double shrink = 1.0) {
    Points out;
    for (const auto& [x, y] : unit) {
        out.emplace_back((0.5 + (x - 0.5) * shrink) * size, (0.5 + (y - 0.5) * shrink) * size);
    }
    return out;
}

// The left page's outline; the right page is its mirror image.
Points left_page(double spread) {
    return {{0.5 - 0.012, 0.40}, {0.5 - spread, 0.33}, {0.5 - spread, 0.76}, {0.5 - 0.012, 0.83}};
}

Points mirrored(const Points& p) {
    Points out;
    for (const auto& [x, y] : p) out.emplace_back(1.0 - x, y);
    return out;
}

// A line of writing across the left page at height `t` (0 top, 1 bottom of
// the page's sloped band), as a thin quadrilateral.
Points left_line(double t, double thickness) {
    const double x0 = 0.5 - 0.30, x1 = 0.5 - 0.06;
    auto y_at = [t](double x) {
        // The page's top edge runs from 0.33 at the outer edge to 0.40 at the spine.
        const double top = 0.33 + (x - 0.18) / (0.5 - 0.18) * 0.07;
        return top + 0.09 + t * 0.27;
    };
    return {{x0, y_at(x0)}, {x1, y_at(x1)}, {x1, y_at(x1) + thickness}, {x0, y_at(x0) + thickness}};
}

Points star(double cx, double cy, double outer, double inner) {
    Points out;
    constexpr double pi = 3.14159265358979323846;
    for (int i = 0; i < 16; ++i) {
        const double a = pi * i / 8 - pi / 2;
        const double r = i % 2 == 0 ? outer : inner;
        out.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return out;
}

// The book reaches 0.47 of the width from the middle (the cover's lower
// corners); shrunk by this it keeps inside a maskable icon's safe circle of
// radius 0.4.
constexpr double maskable_shrink = 0.84;

void paint(const pack::Picture& c, bool maskable) {
    const double s = c.width();
    const double k = maskable ? maskable_shrink : 1.0;
    if (maskable) {
        c.rounded_rect(0, 0, s, s, 0, tile);
    } else {
        c.rounded_rect(0.04 * s, 0.04 * s, 0.92 * s, 0.92 * s, 0.18 * s, rim);
        c.rounded_rect(0.07 * s, 0.07 * s, 0.86 * s, 0.86 * s, 0.15 * s, tile);
    }

    // The cover shows a little below and beside the pages.
    const Points cover_left = {{0.5, 0.43}, {0.5 - 0.35, 0.35}, {0.5 - 0.35, 0.80}, {0.5, 0.88}};
    c.polygon(scaled(cover_left, s, k), cover);
    c.polygon(scaled(mirrored(cover_left), s, k), cover);
    const Points page_left = left_page(0.32);
    c.polygon(scaled(page_left, s, k), page);
    c.polygon(scaled(mirrored(page_left), s, k), page);

    // Lines of writing, thick enough to stay visible at the smallest size.
    const double thickness = std::max(0.035, 1.6 / s);
    for (double t : {0.0, 0.33, 0.66}) {
        c.polygon(scaled(left_line(t, thickness), s, k), ink);
        c.polygon(scaled(mirrored(left_line(t, thickness)), s, k), ink);
    }

    c.polygon(scaled(star(0.5, 0.215, 0.105, 0.065), s, k), rim);
}

}  // namespace

int main(int argc, char** argv) {
    const bool maskable = argc > 1 && std::string(argv[1]) == "--maskable";
    const int first = maskable ? 2 : 1;
    if (argc < first + 3) {
        std::cerr << "usage: make_app_icon [--maskable] DIR NAME SIZE...\n";
        return 2;
    }
    const std::filesystem::path dir = argv[first];
    const std::string file_name = std::string(argv[first + 1]) + ".png";
    for (int i = first + 2; i < argc; ++i) {
        const std::optional<int> read = base::parse_number(argv[i], 16, 1024);
        if (!read) {
            std::cerr << "make_app_icon: size '" << argv[i] << "' is not from 16 to 1024\n";
            return 2;
        }
        const int size = *read;
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = dir / name / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        pack::Picture canvas(size, size);
        paint(canvas, maskable);
        const std::string path = (folder / file_name).string();
        if (!canvas.ok() || !canvas.save_png(path)) {
            std::cerr << "make_app_icon: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
