// Cairo shapes, Pango text and the PNG writer of the pack builder.
#include "draw.h"

#include <pango/pangocairo.h>
#include <png.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace pack {

namespace {

// Draws shapes and text on an in-memory Cairo surface and writes the result as a PNG. Each shape
// sets the colour on the picture's context, builds a path and fills it at once, so later calls
// paint over earlier ones. The context is shared state: a shape that changes the fill rule puts it
// back before it returns, and laid-out text is painted through the same context. Saving reads the
// pixels back, counts their colours and picks the PNG form from that.
constexpr double pi = 3.14159265358979323846;

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// cairo_arc draws the straight sides itself, by joining the current point to the start of each
// arc; the new sub-path keeps the first arc from being joined to an earlier shape. The radius is
// held to half the shorter side: a 100 x 20 box asked for 15 gets 10.
void rounded_path(cairo_t* cr, double x, double y, double w, double h, double r) {
    r = std::max(0.0, std::min(r, std::min(w, h) / 2));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

PangoAlignment pango_align(Align a) {
    switch (a) {
    case Align::left:
        return PANGO_ALIGN_LEFT;
    case Align::centre:
        return PANGO_ALIGN_CENTER;
    case Align::right:
        return PANGO_ALIGN_RIGHT;
    }
    return PANGO_ALIGN_LEFT;
}

}  // namespace

bool parse_colour(const std::string& text, Rgba& out) {
    // The size is tested first, so text[0] is not read from an empty string. With seven characters
    // the loop stops after three pairs and alpha stays 255; "#ffc82848" gives 255, 200, 40, 72.
    // `out` is set only once every digit has passed.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    int v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = hex_digit(text[1 + 2 * i]), lo = hex_digit(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        v[i] = hi * 16 + lo;
    }
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

std::string colour_text(Rgba c) {
    char buf[16];
    if (c.a == 255) {
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    } else {
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    }
    return buf;
}

Picture::Picture(int w, int h, Rgba fill) : w_(w), h_(h) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
    // Cairo hands back objects in an error state rather than null, so the destructor can release
    // both even when this is false. A new surface is fully transparent, so a fill of alpha 0 needs
    // no drawing.
    ok_ = cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS && cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
    if (ok_ && fill.a > 0) fill_rect(0, 0, w, h, fill);
}

Picture::~Picture() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

// The colour stays set on the context until the next call; Typesetter::draw relies on that for its
// text.
void Picture::colour(Rgba c) const { cairo_set_source_rgba(cr_, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }

void Picture::fill_rect(double x, double y, double w, double h, Rgba c) const {
    colour(c);
    cairo_rectangle(cr_, x, y, w, h);
    cairo_fill(cr_);
}

void Picture::rounded_rect(double x, double y, double w, double h, double radius, Rgba c) const {
    colour(c);
    rounded_path(cr_, x, y, w, h, radius);
    cairo_fill(cr_);
}

void Picture::frame(double x, double y, double w, double h, double radius, double thickness, Rgba c) const {
    colour(c);
    // Both outlines form one path, and under the even-odd rule the area inside both stays empty,
    // which leaves the band. The inner radius shrinks by the thickness so that the corners share a
    // centre: radius 10 and thickness 3 give 7.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    rounded_path(cr_, x, y, w, h, radius);
    rounded_path(cr_, x + thickness, y + thickness, w - 2 * thickness, h - 2 * thickness,
                 std::max(0.0, radius - thickness));
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Picture::circle(double cx, double cy, double r, Rgba c) const {
    colour(c);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, r, 0, 2 * pi);
    cairo_fill(cr_);
}

void Picture::ring(double cx, double cy, double outer, double inner, Rgba c) const {
    colour(c);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, outer, 0, 2 * pi);
    // Without this a line would join the two circles. They run the same way round, so the hole
    // depends on the even-odd rule; the winding rule would fill it.
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, cx, cy, inner, 0, 2 * pi);
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Picture::polygon(const std::vector<std::pair<double, double>>& points, Rgba c) const {
    // Fewer than three points enclose no area. An outline that crosses itself keeps the parts it
    // goes round twice empty, like the middle of a five-pointed star drawn in one line.
    if (points.size() < 3) return;
    colour(c);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_move_to(cr_, points[0].first, points[0].second);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].first, points[i].second);
    cairo_close_path(cr_);
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

std::vector<unsigned char> Picture::rgba() const {
    // Pending drawing must be flushed before the bytes are read directly. Rows are found by the
    // stride, since Cairo may pad them. The picture must be ok(), or there is no pixel data.
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<unsigned char> out(static_cast<std::size_t>(w_) * h_ * 4);
    for (int y = 0; y < h_; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w_; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            unsigned char* o = &out[(static_cast<std::size_t>(y) * w_ + x) * 4];
            // Cairo keeps colours multiplied by alpha; PNG keeps them straight.
            auto straight = [a](unsigned v) { return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a); };
            // Adding half of alpha rounds to the nearest value: at alpha 128 a stored 64 becomes
            // (64 * 255 + 64) / 128 = 128. Fully transparent pixels all come out as zeros, so they
            // share one palette entry in save_png.
            o[0] = static_cast<unsigned char>(straight((p >> 16) & 0xff));
            o[1] = static_cast<unsigned char>(straight((p >> 8) & 0xff));
            o[2] = static_cast<unsigned char>(straight(p & 0xff));
            o[3] = static_cast<unsigned char>(a);
        }
    }
    return out;
}

namespace {

// libpng's own handlers print to stderr: the writer says what went wrong itself.
void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

}  // namespace

bool Picture::save_png(const std::string& path, std::string* why) const {
    if (!ok_) return false;
    const std::vector<unsigned char> pixels = rgba();
    const std::size_t count = static_cast<std::size_t>(w_) * h_;
    std::map<std::uint32_t, int> palette;
    bool opaque = true;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = &pixels[i * 4];
        opaque = opaque && p[3] == 255;
        // The map stops growing at 257 entries, which is enough to rule a palette out. Alpha is
        // part of the key, so one red at two alphas takes two entries. The loop still runs to the
        // end for `opaque`.
        if (palette.size() <= 256) {
            palette.emplace((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3], 0);
        }
    }
    const bool indexed = palette.size() <= 256;
    auto failed = [&](int error) {
        if (why) *why = std::strerror(error ? error : EIO);
        return false;
    };
    // Cleared so that an older error is not reported as this one's; an errno of 0 is reported as
    // EIO.
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return failed(errno);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A local changed after setjmp has no certain value once longjmp has come back, unless it is
    // volatile, and both of these are read after that.
    volatile bool ok = png && info;
    volatile int error = 0;
    std::vector<unsigned char> row;
    // setjmp first returns 0 and the else branch writes the file; a libpng error jumps back here
    // through png_failed. If png or info could not be made, neither branch runs, but the cleanup
    // below still does.
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
        error = errno;
    } else if (ok) {
        png_init_io(png, f);
        png_set_compression_level(png, 6);
        if (indexed) {
            std::vector<png_color> colours;
            std::vector<png_byte> alphas;
            for (auto& [key, index] : palette) {
                // Indexes follow the map's key order, and the rows below look them up in the same
                // map, so the table and the pixel bytes agree.
                index = static_cast<int>(colours.size());
                colours.push_back({static_cast<png_byte>(key >> 24), static_cast<png_byte>(key >> 16),
                                   static_cast<png_byte>(key >> 8)});
                alphas.push_back(static_cast<png_byte>(key));
            }
            png_set_IHDR(png, info, static_cast<png_uint_32>(w_), static_cast<png_uint_32>(h_), 8, PNG_COLOR_TYPE_PALETTE,
                         PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
            if (!opaque) png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        } else {
            png_set_IHDR(png, info, static_cast<png_uint_32>(w_), static_cast<png_uint_32>(h_), 8,
                         opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        }
        png_write_info(png, info);
        for (int y = 0; y < h_; ++y) {
            row.clear();
            for (int x = 0; x < w_; ++x) {
                const unsigned char* p = &pixels[(static_cast<std::size_t>(y) * w_ + x) * 4];
                if (indexed) {
                    const std::uint32_t key =
                        (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
                    row.push_back(static_cast<unsigned char>(palette[key]));
                } else {
                    row.insert(row.end(), p, p + (opaque ? 3 : 4));
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered bytes may reach the disk only now, so a full disk can show first here. An earlier
    // error is kept in preference to this one.
    const bool closed = std::fclose(f) == 0;
    if (!closed && !error) error = errno;
    if (!closed || !ok) {
        std::remove(path.c_str());
        return failed(error);
    }
    return true;
}

PangoLayout* Typesetter::layout(const std::string& text, FontRole role, double pixels, double width, Align align) const {
    PangoLayout* l = pango_layout_new(context_);
    PangoFontDescription* d = fonts_.describe(role, pixels);
    pango_layout_set_font_description(l, d);
    pango_font_description_free(d);
    if (width > 0) {
        // Pango counts in units of 1/1024 pixel, so 100 pixels become 102400. A word too long for
        // a line is broken inside the word.
        pango_layout_set_width(l, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    }
    // Alignment is given as seen on the page, whatever the text's direction.
    pango_layout_set_auto_dir(l, FALSE);
    pango_layout_set_alignment(l, pango_align(align));
    pango_layout_set_text(l, text.c_str(), static_cast<int>(text.size()));
    return l;
}

std::pair<double, double> Typesetter::measure(const std::string& text, FontRole role, double pixels, double width) const {
    PangoLayout* l = layout(text, role, pixels, width);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(l, &w, &h);
    g_object_unref(l);
    return {w, h};
}

std::pair<double, double> Typesetter::draw(const Picture& p, const std::string& text, FontRole role, double pixels,
                                           double x, double y, Rgba c, Align align, double width) const {
    if (text.empty()) return {0, 0};
    PangoLayout* l = layout(text, role, pixels, width, align);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(l, &ink, &logical);
    double left = x;
    // Without a width, x is the point the text stands against: a text 80 wide at x = 200 starts at
    // 160 when centred and at 120 when right-aligned. With a width, x is the block's left edge and
    // Pango has already aligned the lines.
    if (width <= 0) {
        if (align == Align::centre) left = x - logical.width / 2.0;
        if (align == Align::right) left = x - logical.width;
    }
    p.colour(c);
    cairo_move_to(p.cr(), left, y);
    pango_cairo_show_layout(p.cr(), l);
    g_object_unref(l);
    return {logical.width, logical.height};
}

double Typesetter::fitting_size(const std::string& text, FontRole role, double pixels, double w, double h, bool wrap,
                                double smallest) const {
    // Goes down one pixel at a time: from 24 it tries 23, 22 and 21 if 21 is the first to fit. A
    // size at or below `smallest` is returned unmeasured, so the result does not prove that the
    // text fits.
    double size = pixels;
    while (size > smallest) {
        const auto [tw, th] = measure(text, role, size, wrap ? w : -1);
        if (tw <= w && th <= h) break;
        size -= 1;
    }
    return size;
}

}  // namespace pack
