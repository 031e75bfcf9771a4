// Drawing for the pack's pictures: a Cairo surface with shapes, text laid out
// by Pango in the edition's fonts, and PNG files in their smallest exact form.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <string>
#include <utility>
#include <vector>

#include "fonts.h"

namespace pack {

// A colour, each channel 0 to 255.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 255;
};

// "#rrggbb" or "#rrggbbaa".
bool parse_colour(const std::string& text, Rgba& out);
std::string colour_text(Rgba c);

// Where a text line stands against its x: its start, its middle or its end.
enum class Align { left, centre, right };

// A picture being drawn: an ARGB surface and its Cairo context.
class Picture {
public:
    Picture(int w, int h, Rgba fill = {0, 0, 0, 0});
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    cairo_t* cr() const { return cr_; }
    int width() const { return w_; }
    int height() const { return h_; }
    bool ok() const { return ok_; }

    void colour(Rgba c) const;
    void fill_rect(double x, double y, double w, double h, Rgba c) const;
    void rounded_rect(double x, double y, double w, double h, double radius, Rgba c) const;
    // A rounded outline `thickness` wide inside the rectangle.
    void frame(double x, double y, double w, double h, double radius, double thickness, Rgba c) const;
    void circle(double cx, double cy, double r, Rgba c) const;
    void ring(double cx, double cy, double outer, double inner, Rgba c) const;
    void polygon(const std::vector<std::pair<double, double>>& points, Rgba c) const;

    // Writes a palette PNG when the picture has at most 256 colours, RGB when
    // it is opaque, RGBA otherwise; false on any error, with the system's
    // reason in `why` when one is given, and no file left behind.
    bool save_png(const std::string& path, std::string* why = nullptr) const;
    // Straight (not premultiplied) RGBA bytes, row after row.
    std::vector<unsigned char> rgba() const;

private:
    int w_, h_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    bool ok_;
};

// Text drawn by Pango in an edition font on one context per thread.
class Typesetter {
public:
    Typesetter(const EditionFonts& fonts, PangoContext* context) : fonts_(fonts), context_(context) {}

    // A layout of `text` in the role's font at `pixels`; wrapped to `width`
    // when it is > 0, aligned within it. The caller unrefs it.
    PangoLayout* layout(const std::string& text, FontRole role, double pixels, double width = -1,
                        Align align = Align::left) const;
    // One line or a wrapped block with its top at y; returns its size.
    std::pair<double, double> draw(const Picture& p, const std::string& text, FontRole role, double pixels, double x,
                                   double y, Rgba c, Align align = Align::left, double width = -1) const;
    std::pair<double, double> measure(const std::string& text, FontRole role, double pixels, double width = -1) const;
    // The largest size up to `pixels` at which the text stays within `w` x `h`
    // (wrapped to `w` when `wrap`), but not below `smallest`.
    double fitting_size(const std::string& text, FontRole role, double pixels, double w, double h, bool wrap,
                        double smallest = 8) const;

    PangoContext* context() const { return context_; }
    const EditionFonts& fonts() const { return fonts_; }

private:
    const EditionFonts& fonts_;
    PangoContext* context_;
};

}  // namespace pack
