// make_app_icon [--maskable] [--edition SOURCE] DIR NAME SIZE...: makes the
// app's icon as DIR/SIZExSIZE/apps/NAME.png for each size. The painted icon,
// an open book under an eight-pointed star on a tile, is drawn at every size
// from the shapes, not scaled from another. --maskable makes the form a phone
// crops to its own shape: the tile fills the square, and the picture keeps
// inside the middle circle of 80% of the width that every crop leaves.
//
// With --edition, the icon of the edition whose source folder is SOURCE: its
// own icon.png, scaled down to each size (the maskable form: on a tile of the
// edition's bar colour, shrunk to the square inside the middle circle), or,
// when it gives none, the painted icon in the edition's colours. Without it,
// the app's own: the painted icon in the colours an edition has by default.
// A bad icon.png or colour is refused with one line before anything is written.
#include <cmath>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/number.h"
#include "draw.h"
#include "edition.h"
#include "edition_icon.h"

namespace {

namespace fs = std::filesystem;
using pack::Rgba;

// The painted icon's colours, each one of an edition's: the tile the bar's,
// the rim and the star the rule's, the pages the paper's and their lines the
// heading's. The cover is the rim's colour darkened channel by channel as the
// app's own cover is against the app's own rim. All are opaque.
struct Colours {
    Rgba tile, rim, cover, page, ink;
};

constexpr const char* tile_key = "colours.bar";
constexpr const char* rim_key = "colours.rule";
constexpr const char* page_key = "colours.paper";
constexpr const char* ink_key = "colours.heading";
const Rgba own_cover{150, 110, 50};

// The middle circle a maskable icon's crop always leaves, as a part of its width.
constexpr double safe_circle = 0.8;

Rgba opaque(Rgba c) {
    c.a = 255;
    return c;
}

Rgba default_colour(const std::string& id) {
    Rgba c;
    for (const pack::KeySpec& k : pack::edition_keys()) {
        if (std::string(k.section) + "." + k.key == id) pack::parse_colour(k.fallback, c);
    }
    return opaque(c);
}

Colours colours_of(const std::function<Rgba(const std::string&)>& colour) {
    const Rgba rim = colour(rim_key), own_rim = default_colour(rim_key);
    auto shade = [](int v, int own, int own_rim) { return static_cast<int>(std::lround(v * double(own) / own_rim)); };
    const Rgba cover{shade(rim.r, own_cover.r, own_rim.r), shade(rim.g, own_cover.g, own_rim.g),
                     shade(rim.b, own_cover.b, own_rim.b)};
    return {colour(tile_key), rim, cover, colour(page_key), colour(ink_key)};
}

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
// radius 0.4 (safe_circle / 2).
constexpr double maskable_shrink = 0.84;

void paint(const pack::Picture& c, bool maskable, const Colours& colours) {
    const auto& [tile, rim, cover, page, ink] = colours;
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

// An edition's own icon drawn as a square of `side` about the middle, with
// Cairo's good filter, which averages every pixel of the icon a pixel of the
// size covers when it scales down; its edges padded, not faded out.
void draw_icon(const pack::Picture& c, cairo_surface_t* icon, double side) {
    cairo_t* cr = c.cr();
    const double from = cairo_image_surface_get_width(icon), at = (c.width() - side) / 2;
    cairo_save(cr);
    cairo_translate(cr, at, at);
    cairo_scale(cr, side / from, side / from);
    cairo_set_source_surface(cr, icon, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, from, from);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The edition's icon at the picture's size: scaled to fill it, or, maskable,
// on a tile of the bar's colour filling the square, shrunk to the square
// inside the safe circle.
void draw_edition_icon(const pack::Picture& c, cairo_surface_t* icon, bool maskable, Rgba tile) {
    const double s = c.width();
    if (!maskable) return draw_icon(c, icon, s);
    c.fill_rect(0, 0, s, s, tile);
    draw_icon(c, icon, s * safe_circle / std::sqrt(2.0));
}

}  // namespace

int main(int argc, char** argv) {
    bool maskable = false;
    const char* edition_dir = nullptr;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--maskable") {
            maskable = true;
        } else if (option == "--edition" && first + 1 < argc) {
            edition_dir = argv[++first];
        } else {
            break;
        }
    }
    if (argc < first + 3 || argv[first][0] == '-') {
        std::cerr << "usage: make_app_icon [--maskable] [--edition SOURCE] DIR NAME SIZE...\n";
        return 2;
    }
    std::vector<int> sizes;
    for (int i = first + 2; i < argc; ++i) {
        const std::optional<int> read = base::parse_number(argv[i], 16, 1024);
        if (!read) {
            std::cerr << "make_app_icon: size '" << argv[i] << "' is not from 16 to 1024\n";
            return 2;
        }
        sizes.push_back(*read);
    }

    Colours colours = colours_of(default_colour);
    pack::Surface icon(nullptr, cairo_surface_destroy);
    if (edition_dir) {
        pack::Problems problems;
        const pack::Edition edition = pack::load_edition(edition_dir, problems);
        if (!edition.whole) {
            for (const pack::Problem& p : problems) std::cerr << "make_app_icon: " << p.text() << "\n";
            if (problems.empty()) std::cerr << "make_app_icon: " << edition_dir << ": cannot be read\n";
            return 1;
        }
        for (const char* key : {tile_key, rim_key, page_key, ink_key}) {
            if (const std::string bad = edition.colour_problem(edition_dir, key); !bad.empty()) {
                std::cerr << "make_app_icon: " << bad << "\n";
                return 1;
            }
        }
        colours = colours_of([&edition](const std::string& id) { return opaque(edition.colour(id)); });
        if (const fs::path path = pack::edition_icon_path(edition); !path.empty()) {
            std::string why;
            icon = pack::read_edition_icon(path, why);
            if (!icon) {
                std::cerr << "make_app_icon: " << path.string() << ": " << why << "\n";
                return 1;
            }
        }
    }

    const fs::path dir = argv[first];
    const std::string file_name = std::string(argv[first + 1]) + ".png";
    for (const int size : sizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const fs::path folder = dir / name / "apps";
        std::error_code ec;
        fs::create_directories(folder, ec);
        pack::Picture canvas(size, size);
        if (icon) {
            draw_edition_icon(canvas, icon.get(), maskable, colours.tile);
        } else {
            paint(canvas, maskable, colours);
        }
        const std::string path = (folder / file_name).string();
        if (!canvas.ok() || !canvas.save_png(path)) {
            std::cerr << "make_app_icon: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
