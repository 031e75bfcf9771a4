// The contact sheet: pages at a quarter of their size, overlays outlined.
#include "preview.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/regular_file.h"
#include "content/content_pack.h"
#include "content/image_rules.h"
#include "content/pack_catalogue.h"
#include "draw.h"
#include "edition.h"

namespace pack {

namespace {

constexpr double scale = 0.25;
constexpr int per_row = 7;
constexpr double gap = 6;       // between the Arabic and the translation column
constexpr double padding = 24;  // around each hadith
constexpr double label_h = 34;  // the hadith's number above its pages
constexpr double missing_band = 40;  // the red band of a page part that cannot be drawn

// Owns its surface and frees it at the end of its scope, so it is filled by reference; a copy
// would destroy the same surface twice.
struct Loaded {
    cairo_surface_t* surface = nullptr;
    int w = 0, h = 0;
    ~Loaded() {
        if (surface) cairo_surface_destroy(surface);
    }
};

// Cairo's read callback must fill the whole request or fail, so a short read at the end of a
// cut-off file is an error.
cairo_status_t read_from(void* stream, unsigned char* data, unsigned int length) {
    return std::fread(data, 1, length, static_cast<std::FILE*>(stream)) == length ? CAIRO_STATUS_SUCCESS
                                                                                  : CAIRO_STATUS_READ_ERROR;
}

// What keeps a picture of the pack from being drawn in `role`, read from its
// header as the app reads it: "missing", "a FIFO", "not a PNG image", or a
// size the app refuses ("16384x16384 px; a page is at most 720x10240").
std::string header_problem(const fs::path& path, content::ImageRole role) {
    const content::PngHeader header = content::read_png_header(path.string());
    if (!header.size) return header.problem;
    return content::image_size_problem(role, *header.size);
}

// A picture of the pack in `role`, read only from a regular file and decoded
// only when the app would show it. Empty when loaded, else what is wrong.
std::string load(const fs::path& path, content::ImageRole role, Loaded& out) {
    const std::string refused = header_problem(path, role);
    if (!refused.empty()) return refused;
    base::RegularFile file = base::open_regular_file(path.string());
    std::FILE* stream = file.release_as_stdio();
    if (!stream) return file.is_open() ? "cannot be read" : file.problem();
    out.surface = cairo_image_surface_create_from_png_stream(read_from, stream);
    std::fclose(stream);
    if (cairo_surface_status(out.surface) != CAIRO_STATUS_SUCCESS) return "not a PNG image";
    out.w = cairo_image_surface_get_width(out.surface);
    out.h = cairo_image_surface_get_height(out.surface);
    // The file may have changed since its header was read.
    return content::image_size_problem(role, platform::Size{out.w, out.h});
}

// The rows of an overlay that hold any colour: the bands it paints.
std::vector<std::pair<int, int>> bands_of(cairo_surface_t* s) {
    // Cairo requires a flush before the pixels are read directly, or pending drawing might not be
    // in them.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s), w = cairo_image_surface_get_width(s),
              h = cairo_image_surface_get_height(s);
    std::vector<std::pair<int, int>> bands;
    bool in = false;
    for (int y = 0; y < h; ++y) {
        // The stride is in bytes, so the row is found on the byte pointer before the cast to
        // 32-bit pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        bool any = false;
        // The top byte of an ARGB32 pixel is its alpha. Every fourth pixel is enough to find a
        // box, and a threshold of 8 out of 255 ignores almost transparent ones.
        for (int x = 0; x < w && !any; x += 4) any = (row[x] >> 24) >= 8;
        // Bands are half open: paint on rows 10 to 19 gives (10, 20). An empty row ends the band,
        // and the next painted row starts another.
        if (any && !in) bands.emplace_back(y, y + 1);
        if (any) bands.back().second = y + 1;
        in = any;
    }
    return bands;
}

// A file's size as a reader takes it in: "812 kB", "4.1 MB".
std::string size_text(std::uintmax_t bytes) {
    char buf[32];
    if (bytes < 1000 * 1000) {
        // Rounds up, so 811,200 bytes read "812 kB" and a file of one byte does not read "0 kB".
        std::snprintf(buf, sizeof buf, "%ju kB", (bytes + 999) / 1000);
    } else {
        std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1e6);
    }
    return buf;
}

}  // namespace

int preview_pack(const fs::path& pack, const fs::path& sheet, std::ostream& report) {
    // The pack's own catalogue, or the built-in one for a pack without it.
    std::vector<content::HadithRecord> records = content::Catalogue().all();
    std::string text, why;
    if (read_text_file(pack / content::pack_catalogue_file, text, why)) {
        std::string error;
        auto read = content::read_pack_catalogue(text, error);
        if (!read) {
            report << (pack / error).string() << "\n";
            return 1;
        }
        records = *read;
    } else if (why != "missing") {
        report << (pack / content::pack_catalogue_file).string() << ": " << why << "\n";
        return 1;
    }
    std::map<std::string, std::string> overlay_parts;
    if (read_text_file(pack / "overlays.txt", text, why)) {
        overlay_parts = content::parse_overlay_parts(text);
    } else if (why != "missing") {
        report << (pack / "overlays.txt").string() << ": " << why << "\n";
        return 1;
    }

    const std::string images_problem = base::folder_problem((pack / "images").string());
    if (!images_problem.empty()) {
        report << (pack / "images").string() << ": " << images_problem << "\n";
        return 1;
    }
    EditionFonts fonts;
    for (FontRole role : {FontRole::interface, FontRole::interface_bold}) {
        const fs::path file = pack / "fonts" / (role == FontRole::interface ? "small.ttf" : "heading.ttf");
        if (!fonts.add(role, {file}, why)) {
            report << why << "\n";
            return 1;
        }
    }
    PangoFontMap* map = fonts.new_font_map();
    PangoContext* context = new_context(map);
    const Typesetter type(fonts, context);

    const double column = 720 * scale;
    const double cell_w = 2 * column + gap + 2 * padding;
    // Each row is as tall as its tallest page; a part that cannot be drawn is a red band.
    auto stack_height = [&](const std::vector<std::string>& parts) {
        double h = 0;
        for (const std::string& p : parts) {
            const fs::path file = pack / "images" / (p + ".png");
            const auto size = content::read_png_header(file.string()).size;
            h += size && header_problem(file, content::ImageRole::page).empty() ? size->h * scale : missing_band;
        }
        return h;
    };
    std::vector<double> row_h;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const double h = std::max(stack_height(records[i].arabic_parts), stack_height(records[i].english_parts));
        if (i % per_row == 0) row_h.push_back(0);
        row_h.back() = std::max(row_h.back(), h + label_h + 2 * padding);
    }
    double total_h = 0;
    for (double h : row_h) total_h += h;
    Picture p(static_cast<int>(cell_w * per_row), static_cast<int>(std::ceil(total_h)), {60, 60, 64});
    if (!p.ok()) {
        report << "the sheet is too large to draw\n";
        return 1;
    }
    cairo_t* cr = p.cr();
    int missing = 0;
    // A picture that is missing is counted; one that is something else is named.
    auto loaded = [&](const fs::path& file, content::ImageRole role, Loaded& img) {
        const std::string problem = load(file, role, img);
        if (problem.empty()) return true;
        ++missing;
        if (problem != "missing") report << file.string() << ": " << problem << "\n";
        return false;
    };
    double row_top = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const content::HadithRecord& r = records[i];
        if (i % per_row == 0 && i > 0) row_top += row_h[i / per_row - 1];
        const double x0 = (i % per_row) * cell_w + padding, y0 = row_top + padding;
        type.draw(p, "Hadith " + std::to_string(r.number) + "  (" + std::to_string(r.seconds) + " s, " +
                         std::to_string(r.segments) + (r.segments == 1 ? " segment)" : " segments)"),
                  FontRole::interface_bold, 18, x0, y0, {240, 240, 240});
        std::map<std::string, double> part_top;
        for (const bool arabic : {true, false}) {
            const double x = arabic ? x0 : x0 + column + gap;
            double y = y0 + label_h;
            for (const std::string& part : arabic ? r.arabic_parts : r.english_parts) {
                Loaded img;
                if (!loaded(pack / "images" / (part + ".png"), content::ImageRole::page, img)) {
                    p.fill_rect(x, y, column, missing_band, {200, 40, 40});
                    y += missing_band;
                    continue;
                }
                part_top[part] = y;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, scale, scale);
                cairo_set_source_surface(cr, img.surface, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
                // The seam between two parts.
                if (y > y0 + label_h) p.fill_rect(x, y - 1, column, 2, {40, 120, 220});
                y += img.h * scale;
            }
        }
        for (int k = 1; k <= r.segments; ++k) {
            const std::string name = content::segment_overlay(r.number * 100 + k);
            Loaded img;
            if (!loaded(pack / "images" / (name + ".png"), content::ImageRole::overlay, img)) continue;
            auto part = overlay_parts.find(name);
            const std::string on = part == overlay_parts.end() ? r.arabic_parts.front() : part->second;
            const double top = part_top.count(on) ? part_top[on] : y0 + label_h;
            for (const auto& [b0, b1] : bands_of(img.surface)) {
                const double y = top + b0 * scale, h = (b1 - b0) * scale;
                cairo_set_source_rgba(cr, 0.86, 0.1, 0.1, 1);
                cairo_set_line_width(cr, 1.5);
                cairo_rectangle(cr, x0 + 1, y + 0.5, column - 2, std::max(1.0, h - 1));
                cairo_stroke(cr);
                const std::string number = std::to_string(k);
                const auto [w, th] = type.measure(number, FontRole::interface_bold, 11);
                p.fill_rect(x0 - w - 6, y, w + 6, th, {220, 26, 26});
                type.draw(p, number, FontRole::interface_bold, 11, x0 - 3, y, {255, 255, 255}, Align::right);
            }
        }
    }
    g_object_unref(context);
    g_object_unref(map);
    if (!p.save_png(sheet.string())) {
        report << sheet.string() << ": cannot be written\n";
        return 1;
    }
    if (missing > 0) {
        report << "hadith-pack: " << missing << " pictures of the pack cannot be drawn (red on the sheet)\n";
        return 1;
    }
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(sheet, ec);
    report << "hadith-pack: wrote " << sheet.string() << ": " << records.size() << " hadith on " << p.width() << "x"
           << p.height() << " pixels, " << (ec ? std::string("size unknown") : size_text(bytes)) << "\n";
    return 0;
}

}  // namespace pack
