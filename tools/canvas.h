// Offscreen drawing for the demo pack generator: RGBA surfaces, anti-aliased
// shapes, and text in fonts opened once per thread.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct Rgba {
    Uint8 r = 0, g = 0, b = 0, a = 255;
};

// arabic shapes right to left; arabic_ltr is the same face for digit runs.
enum class FontFace { arabic, arabic_ltr, sans, sans_bold, serif };

// The generator's fonts, opened on first use at each size. One per thread:
// a TTF_Font must not be shared between threads.
class Fonts {
public:
    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts();
    // nullptr when the font file cannot be opened.
    TTF_Font* get(FontFace face, int size);
    static std::string path(FontFace face);

private:
    std::map<std::pair<FontFace, int>, TTF_Font*> open_;
};

class Canvas {
public:
    Canvas(int w, int h, Rgba fill = {0, 0, 0, 0});
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    SDL_Surface* surface() const { return s_; }

    void fill_rect(int x, int y, int w, int h, Rgba c);
    // Fills every pixel whose sub-samples lie inside `inside`, blending by coverage.
    void fill_shape(double x0, double y0, double x1, double y1, Rgba c,
                    const std::function<bool(double, double)>& inside);
    void rounded_rect(double x, double y, double w, double h, double radius, Rgba c);
    void circle(double cx, double cy, double r, Rgba c);
    void ring(double cx, double cy, double r_outer, double r_inner, Rgba c);
    void polygon(const std::vector<std::pair<double, double>>& points, Rgba c);

    // Text of one line; returns its width. `align` -1 left at x, 0 centred on x, 1 right-aligned at x.
    int text(TTF_Font* font, const std::string& utf8, int x, int y, Rgba c, int align = -1);
    static int text_width(TTF_Font* font, const std::string& utf8);

    bool save_png(const std::string& path) const;

private:
    void blend(int x, int y, Rgba c, double coverage);

    int w_, h_;
    SDL_Surface* s_;
};

// Greedy word wrap to `max_width` pixels.
std::vector<std::string> wrap_words(TTF_Font* font, const std::vector<std::string>& words, int max_width);

}  // namespace tools
