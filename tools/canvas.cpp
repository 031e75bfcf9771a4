// Offscreen drawing on SDL surfaces for the demo pack generator.
#include "canvas.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace tools {

namespace {
// Opening and closing faces changes FreeType's shared library object.
std::mutex font_mutex;
}  // namespace

// get() stores null for a face that failed to open, so those entries are skipped. SDL_ttf must
// still be running here, so a Fonts has to be destroyed before TTF_Quit.
Fonts::~Fonts() {
    std::lock_guard<std::mutex> lock(font_mutex);
    for (auto& [key, font] : open_) {
        if (font) TTF_CloseFont(font);
    }
}

// Both Arabic faces name the same file. They stay separate keys in the cache because get() sets
// the direction on the opened font, and digit runs need one that was left alone.
std::string Fonts::path(FontFace face) {
    switch (face) {
    case FontFace::arabic:
    case FontFace::arabic_ltr:
        return "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
    case FontFace::sans:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case FontFace::sans_bold:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case FontFace::serif:
        return "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    }
    return {};
}

// Each pair of face and size is opened once and then served from open_. A failed open is stored as
// null too, so it is not tried again. Only the opening is locked, since the map belongs to one
// thread.
TTF_Font* Fonts::get(FontFace face, int size) {
    auto key = std::make_pair(face, size);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    TTF_Font* font = nullptr;
    {
        std::lock_guard<std::mutex> lock(font_mutex);
        font = TTF_OpenFont(path(face).c_str(), size);
    }
    if (font && face == FontFace::arabic) {
        // Shape right to left with the Arabic script's joining forms.
        TTF_SetFontDirection(font, TTF_DIRECTION_RTL);
        TTF_SetFontScriptName(font, "Arab");
    }
    open_[key] = font;
    return font;
}

// If the surface cannot be created, s_ stays null: the drawing methods then do nothing and
// save_png() returns false. RGBA32 puts the bytes in the order r, g, b, a in memory on any
// machine, which blend() and save_png() rely on.
Canvas::Canvas(int w, int h, Rgba fill) : w_(w), h_(h) {
    s_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (s_) fill_rect(0, 0, w, h, fill);
}

Canvas::~Canvas() {
    if (s_) SDL_FreeSurface(s_);
}

// Replaces the pixels, alpha included, instead of blending, so a translucent colour stays exactly
// as given whatever was there before. SDL clips the rectangle to the surface.
void Canvas::fill_rect(int x, int y, int w, int h, Rgba c) {
    if (!s_) return;
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s_, &r, SDL_MapRGBA(s_->format, c.r, c.g, c.b, c.a));
}

// Source-over blending onto a possibly transparent pixel.
void Canvas::blend(int x, int y, Rgba c, double coverage) {
    // Pixels off the canvas are dropped, which lets shapes and text hang over an edge. s_ is not
    // checked here; fill_shape() and text() do that before calling.
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    auto* p = static_cast<Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
    const double sa = c.a / 255.0 * coverage;
    const double da = p[3] / 255.0;
    // Opaque colour at coverage 0.5 on a transparent pixel: sa is 0.5, da 0 and oa 0.5, so the
    // pixel gets the full colour with alpha 128 and no dark fringe. On an opaque pixel oa is 1 and
    // the two colours are averaged.
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    const Uint8 src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        const double v = (src[i] * sa + p[i] * da * (1 - sa)) / oa;
        p[i] = static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 255.0)));
    }
    p[3] = static_cast<Uint8>(std::lround(oa * 255));
}

void Canvas::fill_shape(double x0, double y0, double x1, double y1, Rgba c,
                        const std::function<bool(double, double)>& inside) {
    if (!s_) return;
    // The box is widened to whole pixels and then cut to the canvas, so a shape partly outside
    // costs no extra work.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0))), iy0 = std::max(0, static_cast<int>(std::floor(y0)));
    const int ix1 = std::min(w_, static_cast<int>(std::ceil(x1))), iy1 = std::min(h_, static_cast<int>(std::ceil(y1)));
    constexpr int n = 4;
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    // Samples lie at 0.125, 0.375, 0.625 and 0.875 of the pixel each way. With 8
                    // of the 16 inside, the colour is blended at half coverage.
                    if (inside(x + (sx + 0.5) / n, y + (sy + 0.5) / n)) ++hits;
                }
            }
            blend(x, y, c, static_cast<double>(hits) / (n * n));
        }
    }
}

// Each sample is measured from the nearest point of the rectangle shrunk by `radius` on every
// side, so only the corners are rounded. The radius must be at most half of either side, or
// std::clamp gets its bounds in the wrong order.
void Canvas::rounded_rect(double x, double y, double w, double h, double radius, Rgba c) {
    fill_shape(x, y, x + w, y + h, c, [=](double px, double py) {
        const double cx = std::clamp(px, x + radius, x + w - radius);
        const double cy = std::clamp(py, y + radius, y + h - radius);
        const double dx = px - cx, dy = py - cy;
        return px >= x && px <= x + w && py >= y && py <= y + h && dx * dx + dy * dy <= radius * radius;
    });
}

void Canvas::circle(double cx, double cy, double r, Rgba c) {
    fill_shape(cx - r, cy - r, cx + r, cy + r, c, [=](double px, double py) {
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    });
}

void Canvas::ring(double cx, double cy, double r_outer, double r_inner, Rgba c) {
    fill_shape(cx - r_outer, cy - r_outer, cx + r_outer, cy + r_outer, c, [=](double px, double py) {
        const double d = (px - cx) * (px - cx) + (py - cy) * (py - cy);
        return d <= r_outer * r_outer && d >= r_inner * r_inner;
    });
}

void Canvas::polygon(const std::vector<std::pair<double, double>>& pts, Rgba c) {
    if (pts.size() < 3) return;
    double x0 = pts[0].first, x1 = x0, y0 = pts[0].second, y1 = y0;
    for (const auto& [px, py] : pts) {
        x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py), y1 = std::max(y1, py);
    }
    // Even-odd rule, so a star's points may be listed in drawing order.
    fill_shape(x0, y0, x1, y1, c, [&pts](double px, double py) {
        bool in = false;
        // j trails i by one and starts at the last point, so the edge that closes the outline is
        // tested as well.
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const auto& [xi, yi] = pts[i];
            const auto& [xj, yj] = pts[j];
            // A horizontal edge has both ends on the same side of py and fails the first test, so
            // the division never meets a zero.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    });
}

// Returns 0 when there is no font or measuring fails; wrap_words() then puts all the words on one
// line.
int Canvas::text_width(TTF_Font* font, const std::string& utf8) {
    int w = 0, h = 0;
    if (!font || utf8.empty() || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return 0;
    return w;
}

int Canvas::text(TTF_Font* font, const std::string& utf8, int x, int y, Rgba c, int align) {
    if (!font || !s_ || utf8.empty()) return 0;
    // Rendered opaque, so the surface's alpha is pure glyph coverage; the colour's own alpha is
    // applied once, in blend().
    SDL_Surface* t = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (!t) return 0;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(t, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(t);
    if (!rgba) return 0;
    const int left = align < 0 ? x : (align == 0 ? x - rgba->w / 2 : x - rgba->w);
    // Blend glyph coverage ourselves: SDL's blit would not keep a transparent
    // destination's alpha right.
    for (int ty = 0; ty < rgba->h; ++ty) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + ty * rgba->pitch;
        for (int tx = 0; tx < rgba->w; ++tx) {
            const Uint8 a = row[tx * 4 + 3];
            if (a) blend(left + tx, y + ty, {c.r, c.g, c.b, c.a}, a / 255.0);
        }
    }
    // Kept before the surface is freed, for callers that place more text beside this line.
    const int w = rgba->w;
    SDL_FreeSurface(rgba);
    return w;
}

// Writes the smallest exact form: a palette image when there are few
// colours (the overlays), RGB when all is opaque (the pages), else RGBA.
// Smaller files are also quicker for the app to load.
bool Canvas::save_png(const std::string& path) const {
    if (!s_) return false;
    std::map<Uint32, Uint8> palette;
    bool opaque = true;
    for (int y = 0; y < h_; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s_->pixels) + y * s_->pitch);
        for (int x = 0; x < w_; ++x) {
            opaque = opaque && (static_cast<const Uint8*>(s_->pixels)[y * s_->pitch + x * 4 + 3] == 255);
            // Collecting stops at 257 colours: enough to know that a palette will not do, without
            // growing the map for every pixel of a rich picture.
            if (palette.size() <= 256) palette.emplace(row[x], 0);
        }
    }
    SDL_Surface* out = nullptr;
    if (palette.size() <= 256) {
        out = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 8, SDL_PIXELFORMAT_INDEX8);
        if (!out) return false;
        std::vector<SDL_Color> colours;
        for (auto& [pixel, index] : palette) {
            const auto* b = reinterpret_cast<const Uint8*>(&pixel);
            // Indexes follow the map's order; with at most 256 entries they fit the 0 to 255 of
            // one byte.
            index = static_cast<Uint8>(colours.size());
            colours.push_back({b[0], b[1], b[2], b[3]});
        }
        SDL_SetPaletteColors(out->format->palette, colours.data(), 0, static_cast<int>(colours.size()));
        for (int y = 0; y < h_; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s_->pixels) + y * s_->pitch);
            auto* dst = static_cast<Uint8*>(out->pixels) + y * out->pitch;
            // Every pixel was entered in the first pass, so this lookup adds nothing to the
            // palette.
            for (int x = 0; x < w_; ++x) dst[x] = palette[row[x]];
        }
    } else if (opaque) {
        out = SDL_ConvertSurfaceFormat(s_, SDL_PIXELFORMAT_RGB24, 0);
    }
    // `out` is null when neither smaller form applies or when the RGB conversion failed; the RGBA
    // surface is then saved as it is.
    const int rc = IMG_SavePNG(out ? out : s_, path.c_str());
    if (out) SDL_FreeSurface(out);
    return rc == 0;
}

// A word wider than `max_width` is not split but gets a line of its own. No words give no lines.
std::vector<std::string> wrap_words(TTF_Font* font, const std::vector<std::string>& words, int max_width) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& w : words) {
        const std::string candidate = line.empty() ? w : line + " " + w;
        if (!line.empty() && Canvas::text_width(font, candidate) > max_width) {
            lines.push_back(line);
            line = w;
        } else {
            line = candidate;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace tools
