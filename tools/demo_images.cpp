// The demo pack's pictures: pages with placeholder text in their segment
// blocks, overlays over exactly one block, and the app's controls and screens.
#include "demo_images.h"

#include "demo_words.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace tools {

namespace {

using content::Catalogue;
using content::HadithRecord;


// The background of the hadith pages, the introduction and the contact panel, so text drawn in
// `ink` reads the same on all of them.
const Rgba paper{250, 245, 232};
const Rgba ink{50, 35, 25};
const Rgba brown{128, 84, 65};
const Rgba bar_colour{58, 42, 35};
const Rgba gold{196, 154, 60};
const Rgba light{250, 245, 235};
const Rgba control_bg{92, 67, 56};
const Rgba faded_bg{96, 92, 90};
const Rgba faded_fg{150, 146, 142};
const Rgba grey_text{120, 110, 100};
// The starting fill of every image that is not a hadith page, so that what lies outside a rounded
// control or an overlay's band stays see-through.
const Rgba transparent{0, 0, 0, 0};

// Shared by the pages, the introduction and the contact panel, so headings, rules and text start
// on the same line.
constexpr int page_margin = 40;

// Runs of spaces give no empty words. Only the space byte splits, and it never occurs inside a
// multi-byte UTF-8 character, so Arabic passes through whole.
std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> out;
    std::string w;
    for (char c : text) {
        if (c == ' ') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

// Arabic-Indic digits, for numbers drawn as their own left-to-right run.
std::string arabic_digits(int n) {
    static const char* const d[] = {"٠", "١", "٢", "٣", "٤", "٥", "٦", "٧", "٨", "٩"};
    std::string s;
    // Each decimal digit indexes the table, so 42 gives the sign for 4 and then the one for 2. `n`
    // must not be negative: a minus sign would index outside the table.
    for (char c : std::to_string(n)) s += d[c - '0'];
    return s;
}

// Returns the two-digit number after "hadith", or 0 for a name that is no page. The least length
// of 11 is the prefix, two digits and a three-letter ending: "hadith05_en" gives 5. The digit test
// keeps out "hadith_selection", a control with the same prefix.
int hadith_of_page(const std::string& name) {
    if (name.size() < 11 || name.compare(0, 6, "hadith") != 0) return 0;
    if (!std::isdigit(static_cast<unsigned char>(name[6])) || !std::isdigit(static_cast<unsigned char>(name[7]))) return 0;
    return (name[6] - '0') * 10 + (name[7] - '0');
}

// A font at the largest size up to `size` whose line fits `height`.
TTF_Font* fitting_font(Fonts& fonts, FontFace face, int size, int height) {
    TTF_Font* f = fonts.get(face, size);
    // Goes down two points at a time and stops at 12 even if the line is still too tall, so a very
    // low block gets small text, not none. A face that will not open gives null, which callers
    // have to handle.
    while (f && size > 12 && TTF_FontLineSkip(f) > height) {
        size -= 2;
        f = fonts.get(face, size);
    }
    return f;
}

// Draws a border as the area inside the outer rounded rectangle but outside one set in by
// `thickness`. The inner radius shrinks by the same amount, 14 with a thickness of 2 giving 12, so
// the band keeps its width round the corners; it stops at 0 for thick borders.
void frame(Canvas& c, double x, double y, double w, double h, double radius, double thickness, Rgba colour) {
    c.fill_shape(x, y, x + w, y + h, colour, [=](double px, double py) {
        auto inside = [&](double ix, double iy, double iw, double ih, double r) {
            const double cx = std::clamp(px, ix + r, ix + iw - r), cy = std::clamp(py, iy + r, iy + ih - r);
            return px >= ix && px <= ix + iw && py >= iy && py <= iy + ih &&
                   (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
        };
        return inside(x, y, w, h, radius) &&
               !inside(x + thickness, y + thickness, w - 2 * thickness, h - 2 * thickness,
                       std::max(0.0, radius - thickness));
    });
}

// --- Pages -------------------------------------------------------------

void paint_arabic_part(Canvas& c, const std::string& name, int hadith, const PaintContext& ctx, Fonts& fonts) {
    // May be null for a number the catalogue does not have; the page is still painted, with the
    // heading of a continued part.
    const HadithRecord* r = ctx.catalogue.find(hadith);
    frame(c, 4, 4, c.width() - 8, c.height() - 8, 6, 2, gold);
    const bool first = r && r->arabic_parts.front() == name;
    std::vector<const SegmentBlock*> blocks;
    // The pack's order is kept and must run from top to bottom: the first block sets the room for
    // the heading, and the last one gets no dividing line.
    for (const SegmentBlock& s : ctx.pack.segments) {
        if (s.part == name) blocks.push_back(&s);
    }
    // The page's heading sits in the room above the first block, right-aligned
    // as Arabic reads, with a rule beneath it.
    const int head_room = blocks.empty() ? page_margin : blocks.front()->top;
    TTF_Font* heading = fitting_font(fonts, FontFace::arabic, 30, head_room - 16);
    TTF_Font* digits = fonts.get(FontFace::arabic_ltr, 26);
    const int right = c.width() - page_margin;
    const int head_h = heading ? TTF_FontHeight(heading) : 0;
    // Centres the heading between the page's top and the rule. With 76 px of room and a heading 40
    // px high, it starts at (76 - 6 - 40) / 2 + 2 = 17.
    const int head_y = (head_room - 6 - head_h) / 2 + 2;
    // The heading's width is kept because the number is a separate left-to-right run, drawn 12 px
    // to the left of where the word ends.
    const int word_w = c.text(heading, first ? "الحديث" : "تابع الحديث", right, head_y, brown, 1);
    const int digits_h = digits ? TTF_FontHeight(digits) : 0;
    c.text(digits, arabic_digits(hadith), right - word_w - 12, head_y + (head_h - digits_h) / 2, brown, 1);
    c.fill_rect(page_margin, head_room - 6, c.width() - 2 * page_margin, 2, gold);
    // The 44 px beyond the margin hold the segment's ring. It reaches from 72 to 40 px off the
    // right edge while the text ends 84 px off it, which leaves 12 px between them.
    const int text_right = c.width() - page_margin - 44;
    const int text_width = text_right - page_margin;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const SegmentBlock& s = *blocks[b];
        if (b + 1 < blocks.size()) c.fill_rect(page_margin, s.top + s.height - 1, c.width() - 2 * page_margin, 1, gold);
        const int usable = s.height - 12;
        TTF_Font* font = fitting_font(fonts, FontFace::arabic, 32, usable);
        if (!font) continue;
        const int skip = TTF_FontLineSkip(font);
        // At least one line, even in a block too low for it, and at most four. A block 132 px high
        // has 120 usable; at 50 px a line that gives two lines, starting 16 px below the block's
        // top.
        const int lines = std::clamp(usable / skip, 1, 4);
        const int y0 = s.top + (s.height - lines * skip) / 2;
        // Seeded by the segment, so its words do not depend on which pages were painted before it.
        Random rnd(static_cast<unsigned>(s.segment_id));
        for (int l = 0; l < lines; ++l) {
            // Full lines, the last one ending part way.
            const int last_min = lines == 1 ? 70 : 45;
            // The last line aims at a share of the width: 45 per cent plus a random part, or 70
            // plus that part when it is the only line, so that a short block does not look empty.
            const int target = l + 1 < lines ? text_width : text_width * static_cast<int>(last_min + rnd.next(25)) / 100;
            // The line starts with one word whatever its width, then grows until the next word
            // would pass the target. That word is dropped, and the next line starts with a fresh
            // one.
            std::string line = arabic_word(rnd);
            for (;;) {
                const std::string longer = line + " " + arabic_word(rnd);
                if (Canvas::text_width(font, longer) > target) break;
                line = longer;
            }
            c.text(font, line, text_right, y0 + l * skip, ink, 1);
        }
        // The segment's number in a ring at the right margin, by its first line.
        const double cy = y0 + skip / 2.0;
        const double cx = c.width() - page_margin - 16;
        c.ring(cx, cy, 16, 13.5, gold);
        TTF_Font* num = fonts.get(FontFace::arabic_ltr, 16);
        const int nh = num ? TTF_FontHeight(num) : 0;
        // Only the last two digits of the id are shown, so 503 appears as 3.
        c.text(num, arabic_digits(s.segment_id % 100), static_cast<int>(cx), static_cast<int>(cy - nh / 2.0), brown, 0);
    }
}

void paint_english_part(Canvas& c, const std::string& name, int hadith, const PaintContext& ctx, Fonts& fonts) {
    const HadithRecord* r = ctx.catalogue.find(hadith);
    frame(c, 4, 4, c.width() - 8, c.height() - 8, 6, 2, gold);
    // Without a catalogue record there are no parts to number, so the page keeps just its frame.
    if (!r) return;
    std::size_t part = 0;
    int first_paragraph = 1;
    // Adds up the paragraphs of the parts before this one so that numbering runs on across pages:
    // after a first part with 3 paragraphs, the second starts at 4. A part the pack gives no count
    // for adds none.
    for (; part < r->english_parts.size() && r->english_parts[part] != name; ++part) {
        auto it = ctx.pack.english_paragraphs.find(r->english_parts[part]);
        first_paragraph += it == ctx.pack.english_paragraphs.end() ? 0 : it->second;
    }
    auto it = ctx.pack.english_paragraphs.find(name);
    // At least 1, because the page's height is divided by it below.
    const int count = it == ctx.pack.english_paragraphs.end() ? 1 : std::max(1, it->second);
    const int parts = static_cast<int>(r->english_parts.size());

    // The heading above the first block, with a rule beneath it.
    constexpr int english_top = 76;
    TTF_Font* heading = fonts.get(FontFace::sans_bold, 22);
    std::string head = "Hadith " + std::to_string(hadith) + " \xE2\x80\x94 translation";
    if (part > 0) head += " (continued)";
    const int head_h = heading ? TTF_FontHeight(heading) : 0;
    c.text(heading, head, page_margin, (english_top - 6 - head_h) / 2 + 2, brown);
    c.fill_rect(page_margin, english_top - 6, c.width() - 2 * page_margin, 2, gold);
    if (parts > 1) {
        TTF_Font* small = fonts.get(FontFace::sans, 13);
        c.text(small, "part " + std::to_string(part + 1) + " of " + std::to_string(parts), c.width() - page_margin,
               c.height() - 32, grey_text, 1);
    }

    // Whole pixels per block; the remainder is left at the foot. On a page 1000 px high, three
    // blocks share 884 px and get 294 each, with 2 px over.
    const int block_h = (c.height() - english_top - page_margin) / count;
    for (int i = 0; i < count; ++i) {
        const int segment = first_paragraph + i;
        const int top = english_top + i * block_h;
        if (i + 1 < count) c.fill_rect(page_margin, top + block_h - 1, c.width() - 2 * page_margin, 1, gold);
        const int usable = block_h - 12;
        TTF_Font* font = fitting_font(fonts, FontFace::serif, 24, usable);
        TTF_Font* number = fonts.get(FontFace::sans_bold, 20);
        if (!font) continue;
        const int skip = TTF_FontLineSkip(font);
        const int max_lines = std::clamp(usable / skip, 1, 8);
        // Hadith 5 with paragraph 3 starts from 503, so each paragraph gets its own text however
        // the pages are ordered. The constant keeps it from sharing a seed with the Arabic segment
        // of the same number.
        Random rnd(static_cast<unsigned>(hadith * 100 + segment) ^ 0x5bd1e995u);
        std::string text;
        std::vector<std::string> lines;
        for (;;) {
            const std::string more = text + (text.empty() ? "" : " ") + english_sentence(rnd);
            std::vector<std::string> wrapped = wrap_words(font, split_words(more), c.width() - 2 * page_margin - 44);
            // Text grows by whole sentences, and one that would not fit is left out. The first is
            // taken even if it is too long, since otherwise the block would be empty; the resize
            // below then cuts it to the lines there are.
            if (static_cast<int>(wrapped.size()) > max_lines && !lines.empty()) break;
            text = more;
            lines = std::move(wrapped);
            if (static_cast<int>(lines.size()) >= max_lines) break;
        }
        if (static_cast<int>(lines.size()) > max_lines) lines.resize(static_cast<std::size_t>(max_lines));
        const int y0 = top + (block_h - static_cast<int>(lines.size()) * skip) / 2;
        c.text(number, std::to_string(segment) + ".", page_margin, y0 + 2, brown);
        // The indent of 44 px clears the paragraph's number and matches the 44 px taken off the
        // width when wrapping.
        for (std::size_t l = 0; l < lines.size(); ++l) c.text(font, lines[l], page_margin + 44, y0 + static_cast<int>(l) * skip, ink);
    }
}

// A translucent band over exactly the segment's block, transparent elsewhere.
void paint_overlay(Canvas& c, int segment_id, const PaintContext& ctx) {
    for (const SegmentBlock& s : ctx.pack.segments) {
        if (s.segment_id != segment_id) continue;
        // fill_rect() replaces pixels, so the edge strips must come after the band, and they keep
        // their own alpha instead of adding to it. Both lie within the block: with top 100 and
        // height 80 the band covers rows 100 to 179 and the lower strip rows 177 to 179.
        c.fill_rect(0, s.top, c.width(), s.height, {255, 200, 40, 72});
        c.fill_rect(0, s.top, c.width(), 3, {230, 150, 20, 190});
        c.fill_rect(0, s.top + s.height - 3, c.width(), 3, {230, 150, 20, 190});
    }
}

// --- Controls ----------------------------------------------------------

using Icon = std::function<void(Canvas&, double cx, double cy, Rgba)>;

// The icons all take a centre and a colour, so any of them fits the Icon type used in the control
// table. They are drawn at a fixed size, at most 24 px from the centre either way, and do not grow
// with the control.
void icon_play(Canvas& c, double cx, double cy, Rgba col) {
    c.polygon({{cx - 14, cy - 18}, {cx - 14, cy + 18}, {cx + 18, cy}}, col);
}
void icon_pause(Canvas& c, double cx, double cy, Rgba col) {
    c.rounded_rect(cx - 15, cy - 18, 11, 36, 2, col);
    c.rounded_rect(cx + 4, cy - 18, 11, 36, 2, col);
}
void icon_stop(Canvas& c, double cx, double cy, Rgba col) { c.rounded_rect(cx - 16, cy - 16, 32, 32, 3, col); }
// The bar ends at cx - 17, where the first triangle's tip begins, and the two triangles meet at cx
// + 2, so the sign has no gaps.
void icon_previous(Canvas& c, double cx, double cy, Rgba col) {
    c.fill_rect(static_cast<int>(cx - 22), static_cast<int>(cy - 16), 5, 32, col);
    c.polygon({{cx - 17, cy}, {cx + 2, cy - 16}, {cx + 2, cy + 16}}, col);
    c.polygon({{cx + 2, cy}, {cx + 21, cy - 16}, {cx + 21, cy + 16}}, col);
}
// The mirror image of icon_previous(): the bar starts at cx + 17, where the second triangle's tip
// ends.
void icon_next(Canvas& c, double cx, double cy, Rgba col) {
    c.fill_rect(static_cast<int>(cx + 17), static_cast<int>(cy - 16), 5, 32, col);
    c.polygon({{cx + 17, cy}, {cx - 2, cy - 16}, {cx - 2, cy + 16}}, col);
    c.polygon({{cx - 2, cy}, {cx - 21, cy - 16}, {cx - 21, cy + 16}}, col);
}
void icon_loop(Canvas& c, double cx, double cy, Rgba col) {
    // A ring with a gap at the top right, the arrow head in the gap.
    c.fill_shape(cx - 18, cy - 18, cx + 18, cy + 18, col, [=](double px, double py) {
        const double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
        // y grows downwards, so this opens the ring above and to the right of the centre. The last
        // condition slants the cut, so the ring stops at about 17 degrees from the vertical, just
        // behind the arrow head.
        const bool gap = px > cx + 2 && py < cy - 4 && (px - cx) > -(py - cy) * 0.3;
        return d2 <= 18 * 18 && d2 >= 12 * 12 && !gap;
    });
    c.polygon({{cx + 8, cy - 24}, {cx + 8, cy - 6}, {cx + 22, cy - 15}}, col);
}
void icon_list(Canvas& c, double cx, double cy, Rgba col) {
    for (int i = -1; i <= 1; ++i) {
        c.circle(cx - 18, cy + i * 12, 3.5, col);
        c.rounded_rect(cx - 10, cy + i * 12 - 3, 30, 6, 2, col);
    }
}
// A house: the roof's base and the top of the walls share the line cy - 2.
void icon_menu(Canvas& c, double cx, double cy, Rgba col) {
    c.polygon({{cx - 20, cy - 2}, {cx, cy - 20}, {cx + 20, cy - 2}}, col);
    c.fill_rect(static_cast<int>(cx - 14), static_cast<int>(cy - 2), 28, 20, col);
}

// Ten points, 36 degrees apart, alternate between the outer and inner radius and make a
// five-pointed star. Starting at -pi / 2 puts the first point straight up, as y grows downwards.
std::vector<std::pair<double, double>> star(double cx, double cy, double outer, double inner) {
    std::vector<std::pair<double, double>> pts;
    constexpr double pi = 3.14159265358979323846;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = -pi / 2 + i * pi / 5;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

// In canvas pixels from the top left corner. paint_control() takes a width of 0 to mean the whole
// canvas.
struct Box {
    int x, y, w, h;
};

// A control in the box; the whole canvas unless another box is given.
void paint_control(Canvas& c, Fonts& fonts, const Icon& icon, const std::string& label, bool faded,
                   Rgba icon_colour = light, Box box = {0, 0, 0, 0}) {
    if (box.w == 0) box = {0, 0, c.width(), c.height()};
    const Rgba bg = faded ? faded_bg : control_bg;
    // The faded form overrides the icon colour passed in. A control that still reacts but should
    // look switched off therefore passes the grey as its icon colour and leaves `faded` false.
    const Rgba fg = faded ? faded_fg : icon_colour;
    c.rounded_rect(box.x + 4, box.y + 4, box.w - 8, box.h - 8, 14, bg);
    if (!faded) frame(c, box.x + 4, box.y + 4, box.w - 8, box.h - 8, 14, 2, gold);
    // The icon's centre lies at 40 per cent of the height to leave room for the label 30 px above
    // the bottom: in a box 120 px high they are at 48 and 90.
    icon(c, box.x + box.w / 2.0, box.y + box.h * 0.4, fg);
    TTF_Font* f = fonts.get(FontFace::sans_bold, 14);
    c.text(f, label, box.x + box.w / 2, box.y + box.h - 30, faded ? faded_fg : light, 0);
}


void paint_favourite(Canvas& c, Fonts& fonts, bool marked) {
    c.rounded_rect(4, 4, c.width() - 8, c.height() - 8, 14, control_bg);
    frame(c, 4, 4, c.width() - 8, c.height() - 8, 14, 2, gold);
    const double cx = c.width() / 2.0, cy = c.height() * 0.4;
    if (marked) {
        c.polygon(star(cx, cy, 26, 11), {255, 205, 50});
    } else {
        c.polygon(star(cx, cy, 26, 11), light);
        // A smaller star in the background's colour hollows out the light one, which leaves an
        // outline. The colour must match the panel painted above, or the hollow would show as a
        // patch.
        c.polygon(star(cx, cy + 0.5, 19, 7.5), control_bg);
    }
    TTF_Font* f = fonts.get(FontFace::sans_bold, 13);
    c.text(f, marked ? "Favourite" : "Add to fav.", c.width() / 2, c.height() - 30, light, 0);
}

// The control shows the language that a tap switches to, not the one on screen: `to_arabic` is the
// form seen beside the English text.
void paint_language(Canvas& c, Fonts& fonts, bool to_arabic) {
    c.rounded_rect(4, 4, c.width() - 8, c.height() - 8, 14, control_bg);
    frame(c, 4, 4, c.width() - 8, c.height() - 8, 14, 2, gold);
    if (to_arabic) {
        TTF_Font* a = fonts.get(FontFace::arabic, 30);
        c.text(a, "العربية", c.width() / 2, 2, light, 0);
        c.text(fonts.get(FontFace::sans_bold, 14), "Arabic text", c.width() / 2, c.height() - 30, light, 0);
    } else {
        c.text(fonts.get(FontFace::sans_bold, 28), "English", c.width() / 2, 16, light, 0);
        c.text(fonts.get(FontFace::sans_bold, 14), "translation", c.width() / 2, c.height() - 30, light, 0);
    }
}

// A label centred in a rounded button.
void paint_button(Canvas& c, Fonts& fonts, const std::string& label, int size) {
    c.rounded_rect(0, 0, c.width(), c.height(), 24, brown);
    frame(c, 0, 0, c.width(), c.height(), 24, 3, gold);
    TTF_Font* f = fonts.get(FontFace::sans_bold, size);
    // With no font the height counts as 0 and text() draws nothing, so the button is left without
    // a label.
    const int h = f ? TTF_FontHeight(f) : 0;
    c.text(f, label, c.width() / 2, (c.height() - h) / 2, light, 0);
}

void paint_list_button(Canvas& c, Fonts& fonts, int hadith, const std::string& title) {
    c.rounded_rect(0, 0, c.width(), c.height(), 12, {245, 236, 220});
    frame(c, 0, 0, c.width(), c.height(), 12, 2, brown);
    // The number's disc keeps 9 px clear above, below and to its left. On a button 60 px high the
    // radius is 21, the centre is at x = 30, and the title starts at 9 + 42 + 8 = 59.
    const double r = c.height() / 2.0 - 9;
    c.circle(9 + r, c.height() / 2.0, r, brown);
    TTF_Font* nf = fonts.get(FontFace::sans_bold, 16);
    const int nh = nf ? TTF_FontHeight(nf) : 0;
    c.text(nf, std::to_string(hadith), static_cast<int>(9 + r), (c.height() - nh) / 2, light, 0);
    const int left = static_cast<int>(9 + 2 * r + 8);
    const int room = c.width() - left - 8;
    // Every button the same way: the whole short title in one font size,
    // wrapped to two lines where one is too short, centred on the button.
    TTF_Font* f = fonts.get(FontFace::sans_bold, 15);
    std::vector<std::string> lines = wrap_words(f, split_words(short_title(title)), room);
    if (lines.size() > 2) lines.resize(2);
    const int skip = f ? TTF_FontLineSkip(f) - 1 : 17;
    const int y0 = (c.height() - static_cast<int>(lines.size()) * skip) / 2;
    for (std::size_t i = 0; i < lines.size(); ++i) c.text(f, lines[i], left, y0 + static_cast<int>(i) * skip, ink);
}

void paint_pointer(Canvas& c) {
    // An arrow whose tip is the image's top-left corner: that is the point the
    // tour places on each control.
    const double sx = (c.width() - 6) / 52.0, sy = (c.height() - 6) / 92.0;
    // The arrow is laid out on a grid 50 wide and 88 high. The scale and the shift of 2 leave room
    // for the dark rim: at a width of 58 the scale is 1, the arrow spans 2 to 52 and its rim 0 to
    // 54.
    std::vector<std::pair<double, double>> arrow;
    for (auto [x, y] : std::vector<std::pair<double, double>>{
             {0, 0}, {0, 70}, {16, 56}, {29, 88}, {42, 82}, {29, 52}, {50, 52}}) {
        arrow.emplace_back(2 + x * sx, 2 + y * sy);
    }
    // Nine dark copies, shifted by up to 2 px each way, form a rim that shows on any background.
    // The white arrow has to be drawn after them or they would cover it.
    for (double dx : {-2.0, 0.0, 2.0}) {
        for (double dy : {-2.0, 0.0, 2.0}) {
            std::vector<std::pair<double, double>> moved;
            for (auto [x, y] : arrow) moved.emplace_back(x + dx, y + dy);
            c.polygon(moved, {20, 20, 20});
        }
    }
    c.polygon(arrow, {255, 255, 255});
}

// One caption of the tour. `name` is the image name that paint_demo_image() looks for, `title` the
// bold first line, and `text` is wrapped beneath it.
struct CaptionText {
    const char* name;
    const char* title;
    const char* text;
};
const CaptionText captions[] = {
    {"tool_tip_loop", "Loop", "When on, the recitation starts again each time it ends."},
    {"tool_tip_play", "Play", "Plays the whole recitation; after a pause it resumes."},
    {"tool_tip_previous", "Previous", "Steps back one segment and repeats it with its words marked."},
    {"tool_tip_next", "Next", "Steps on to the next segment and repeats it with its words marked."},
    {"tool_tip_stop", "Stop", "Ends the recitation."},
    {"tool_tip_pause", "Pause", "Holds the recitation; Play goes on from there."},
};

void paint_caption(Canvas& c, Fonts& fonts, const CaptionText& t) {
    c.rounded_rect(0, 0, c.width(), c.height(), 14, {255, 248, 225});
    frame(c, 0, 0, c.width(), c.height(), 14, 3, brown);
    c.text(fonts.get(FontFace::sans_bold, 18), t.title, 14, 6, brown);
    TTF_Font* f = fonts.get(FontFace::sans, 15);
    const std::vector<std::string> lines = wrap_words(f, split_words(t.text), c.width() - 28);
    const int skip = f ? TTF_FontLineSkip(f) : 18;
    // Text past the second line is not drawn, so wording in the table has to stay short enough for
    // two lines at this width. The 14 px on the left match the 28 taken off when wrapping.
    for (std::size_t i = 0; i < lines.size() && i < 2; ++i) c.text(f, lines[i], 14, 34 + static_cast<int>(i) * skip, ink);
}

// Paragraphs of wrapped text from y down; returns the y below the last line.
int paragraphs(Canvas& c, TTF_Font* f, const std::vector<std::string>& texts, int x, int y, int width, Rgba colour) {
    const int skip = f ? TTF_FontLineSkip(f) : 24;
    for (const std::string& p : texts) {
        for (const std::string& line : wrap_words(f, split_words(p), width)) {
            c.text(f, line, x, y, colour);
            y += skip;
        }
        // Half a line follows every paragraph, the last one too, and is part of the returned y.
        // With a line of 30 px, two paragraphs of two lines from 130 end at 280.
        y += skip / 2;
    }
    return y;
}

// The introduction is one column of text flowing over both images, which the
// screen stacks without a gap: each image draws the lines that reach onto it,
// so a line across the seam is drawn in two halves that meet exactly.
void paint_intro(Canvas& c, Fonts& fonts, bool first, int upper_height) {
    TTF_Font* body = fonts.get(FontFace::serif, 27);
    const int width = c.width() - 2 * page_margin;
    const int skip = body ? TTF_FontLineSkip(body) : 32;
    const int offset = first ? 0 : upper_height;  // this image's top in the column
    auto line_at = [&](TTF_Font* f, const std::string& text, int x, int y, Rgba colour, int align = -1) {
        // Draws a line only if it can touch this image. One that starts up to two lines above the
        // top still counts, and blend() drops the part outside. With an upper image of 1000 px, a
        // line at 980 is drawn there at 980 and on the lower one at -20, so the halves join.
        if (y - offset > -2 * skip && y - offset < c.height()) c.text(f, text, x, y - offset, colour, align);
    };
    line_at(fonts.get(FontFace::sans_bold, 40), "Introduction", page_margin, 40, brown);
    if (first) c.fill_rect(page_margin, 100, width, 2, gold);
    // Both images run through the whole text and advance y alike, drawn or not. The lower one
    // knows only in this way where its lines fall, so the two must have the same width and thus
    // the same line breaks.
    const std::vector<std::string>& texts = demo_intro_paragraphs();
    int y = 130;
    for (const std::string& p : texts) {
        for (const std::string& line : wrap_words(body, split_words(p), width)) {
            line_at(body, line, page_margin, y, ink);
            y += skip;
        }
        y += skip / 2;
    }
    y += 16;
    if (y - offset >= 0 && y - offset < c.height()) c.fill_rect(page_margin, y - offset, width, 2, gold);
    line_at(fonts.get(FontFace::sans, 18), "End of the introduction. Press Back, Escape or Menu to return to the menu.",
            c.width() / 2, y + 16, grey_text, 0);
}

void paint_contact(Canvas& c, Fonts& fonts) {
    // The panel is set in 20 px on each side and its text another 40, so the text starts at 60 and
    // is 120 px narrower than the canvas: 600 on one of 720.
    c.rounded_rect(20, 0, c.width() - 40, c.height(), 24, paper);
    frame(c, 20, 0, c.width() - 40, c.height(), 24, 3, gold);
    c.text(fonts.get(FontFace::sans_bold, 40), "Contact", page_margin + 20, 40, brown);
    c.fill_rect(page_margin + 20, 100, c.width() - 2 * page_margin - 40, 2, gold);
    paragraphs(c, fonts.get(FontFace::serif, 28), demo_contact_paragraphs(),
               page_margin + 20, 130, c.width() - 2 * page_margin - 40, ink);
}

// A plain globe on the app's own colours: the link to the maker's web page.
void paint_web_icon(Canvas& c, Fonts& fonts) {
    // Positions and most sizes are fractions of the canvas, so the icon can be painted at
    // different sizes; only the thickness of the lines is fixed.
    const double w = c.width(), h = c.height();
    c.rounded_rect(0, 0, w, h, w / 5.0, brown);
    const double cx = w / 2, cy = h * 0.42, r = w * 0.28;
    c.ring(cx, cy, r, r - 5, gold);
    // Two lines of latitude, as wide as the globe is at their height.
    for (const double dy : {-r / 2, r / 2}) {
        // Half the width of a circle at half its radius from the centre is the square root of 1 -
        // 0.25, about 0.866 of the radius, so the lines end on the ring.
        const double half = r * 0.866;
        c.fill_rect(static_cast<int>(cx - half), static_cast<int>(cy + dy - 2), static_cast<int>(2 * half), 4, gold);
    }
    c.fill_rect(static_cast<int>(cx - r), static_cast<int>(cy - 2), static_cast<int>(2 * r), 4, gold);
    c.fill_rect(static_cast<int>(cx - 2), static_cast<int>(cy - r), 4, static_cast<int>(2 * r), gold);
    c.text(fonts.get(FontFace::sans_bold, static_cast<int>(h / 9)), "Our page", static_cast<int>(cx),
           static_cast<int>(h * 0.78), light, 0);
}

void paint_menu_title(Canvas& c, Fonts& fonts) {
    c.fill_rect(0, 0, c.width(), c.height(), brown);
    c.fill_rect(0, 8, c.width(), 3, gold);
    // The strip is 3 px high and starts 11 px above the bottom, which leaves the same 8 px as
    // above the upper one.
    c.fill_rect(0, c.height() - 11, c.width(), 3, gold);
    c.text(fonts.get(FontFace::sans_bold, 48), "Forty-Two Hadith", c.width() / 2, 36, light, 0);
    c.text(fonts.get(FontFace::sans, 20), "Arabic text \xC2\xB7 English translation \xC2\xB7 recitation",
           c.width() / 2, 122, light, 0);
}

// An image with no painter of its own shows its name, so it can be recognised on screen.
void paint_unknown(Canvas& c, Fonts& fonts, const std::string& name) {
    c.rounded_rect(0, 0, c.width(), c.height(), 8, faded_bg);
    c.text(fonts.get(FontFace::sans, 12), name, c.width() / 2, c.height() / 2 - 8, light, 0);
}

}  // namespace

// Picks the painter by the image's name alone: pages, overlays, list buttons and captions first,
// then the table of plain controls, then the single pictures. The canvas comes back even when its
// surface could not be created, so the caller has to check surface() or the result of save_png().
std::unique_ptr<Canvas> paint_demo_image(const std::string& name, platform::Size size, const PaintContext& ctx,
                                         Fonts& fonts) {
    const int hadith = hadith_of_page(name);
    // Only the prefix with its number and the ending count, so pages that have a part's mark
    // between them are recognised as well.
    const bool arabic_page = hadith && name.size() > 3 && name.compare(name.size() - 3, 3, "_ar") == 0;
    const bool english_page = hadith && name.size() > 3 && name.compare(name.size() - 3, 3, "_en") == 0;
    const bool page = arabic_page || english_page;
    auto c = std::make_unique<Canvas>(size.w, size.h, page ? paper : transparent);
    if (!c->surface()) return c;
    Canvas& k = *c;

    if (arabic_page) {
        paint_arabic_part(k, name, hadith, ctx, fonts);
        return c;
    }
    if (english_page) {
        paint_english_part(k, name, hadith, ctx, fonts);
        return c;
    }
    // A result of 0 means the name is no overlay, and the search goes on; the list buttons below
    // work in the same way.
    if (const int segment = content::segment_of_overlay(name)) {
        paint_overlay(k, segment, ctx);
        return c;
    }
    if (const int n = content::hadith_of_list_button(name)) {
        // Titles are indexed by the hadith's own number, so hadith 1 reads entry 1. For a number
        // past the end the title is empty and the button shows only its number.
        const std::string title = n < static_cast<int>(ctx.pack.titles.size()) ? ctx.pack.titles[static_cast<std::size_t>(n)] : "";
        paint_list_button(k, fonts, n, title);
        return c;
    }
    for (const CaptionText& t : captions) {
        if (name == t.name) {
            paint_caption(k, fonts, t);
            return c;
        }
    }

    struct Control {
        const char* name;
        Icon icon;
        const char* label;
        bool faded;
    };
    // A faded control repeats the icon and label of its live form, so that changing one picture
    // for the other moves nothing on screen.
    const Control controls[] = {
        {"btn_play_all", icon_play, "Play", false},
        {"pause", icon_pause, "Pause", false},
        {"stop", icon_stop, "Stop", false},
        {"btn_play_previous", icon_previous, "Previous", false},
        {"btn_play_next", icon_next, "Next", false},
        {"btn_play_faded", icon_play, "Play", true},
        {"pause_faded", icon_pause, "Pause", true},
        {"stop_faded", icon_stop, "Stop", true},
        {"btn_play_previous_faded", icon_previous, "Previous", true},
        {"btn_play_next_faded", icon_next, "Next", true},
        {"hadith_selection", icon_list, "List", false},
        {"btn_menu", icon_menu, "Menu", false},
    };
    for (const Control& ctl : controls) {
        if (name == ctl.name) {
            paint_control(k, fonts, ctl.icon, ctl.label, ctl.faded);
            return c;
        }
    }
    if (name == "btn_loop") {
        paint_control(k, fonts, icon_loop, "Loop on", false, {140, 230, 120});
    } else if (name == "btn_loop_faded") {
        // Loop off is still a control that reacts, so it keeps the frame;
        // only its icon is greyed.
        paint_control(k, fonts, icon_loop, "Loop off", false, faded_fg);
    } else if (name == "btn_favourite" || name == "btn_favourite_1") {
        // The two names differ only in the "_1", which stands for the marked state.
        paint_favourite(k, fonts, name == "btn_favourite_1");
    } else if (name == "eng_trans" || name == "eng_trans_decoy") {
        // The decoy looks the same: only its reaction differs while the tour is due.
        paint_language(k, fonts, false);
    } else if (name == "arabic_trans") {
        paint_language(k, fonts, true);
    } else if (name == "base") {
        k.fill_rect(0, 0, k.width(), k.height(), bar_colour);
        k.fill_rect(0, 0, k.width(), 3, gold);
    } else if (name == "stopper") {
        // Never seen: it waits off the screen's edge.
    } else if (name == "highlight") {
        // The fill is translucent so that what lies beneath stays visible, while the frame drawn
        // over it is opaque.
        k.rounded_rect(0, 0, k.width(), k.height(), 12, {255, 215, 0, 90});
        frame(k, 0, 0, k.width(), k.height(), 12, 4, {230, 160, 0, 255});
    } else if (name == "tool_tip_pointer") {
        paint_pointer(k);
    } else if (name == "menu_title") {
        paint_menu_title(k, fonts);
    } else if (name == "btn_start" || name == "btn_favourites" || name == "btn_intro" || name == "btn_contact" ||
               name == "btn_quit") {
        static const std::map<std::string, std::string> labels = {{"btn_start", "Start"},
                                                                  {"btn_favourites", "Favourites"},
                                                                  {"btn_intro", "Introduction"},
                                                                  {"btn_contact", "Contact"},
                                                                  {"btn_quit", "Quit"}};
        // at() finds every name that the condition above lets in; a new button has to be added
        // both there and in the map, or this throws.
        paint_button(k, fonts, labels.at(name), 34);
    } else if (name == "intro_pg1" || name == "intro_pg2") {
        k.fill_rect(0, 0, k.width(), k.height(), paper);
        // The lower image needs the upper one's height to know where the column continues. If the
        // pack does not list the upper image, this image's own height is used.
        auto upper = ctx.pack.images.find("intro_pg1");
        paint_intro(k, fonts, name == "intro_pg1", upper == ctx.pack.images.end() ? k.height() : upper->second.h);
    } else if (name == "contact_text") {
        paint_contact(k, fonts);
    } else if (name == "fb_icon") {
        paint_web_icon(k, fonts);
    } else {
        paint_unknown(k, fonts, name);
    }
    return c;
}

}  // namespace tools
