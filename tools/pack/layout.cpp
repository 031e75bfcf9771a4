// Page layout with Pango: lines, parts, numbers and overlays.
#include "layout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace pack {

namespace {

constexpr double number_room = 44;  // beside every paragraph, on its start side
constexpr double frame_inset = 4;

std::string replace_all(std::string s, const std::string& what, const std::string& with) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
        s.replace(at, what.size(), with);
    }
    return s;
}

// How much wider than the font's own space a justified line may make a word
// gap. A line with few words that would need more is set unjustified, from
// its start side: a ragged end reads better than holes in the line.
constexpr double widest_gap_in_spaces = 2.5;

// The widest gap between two words of a line (its widest space), and the
// count of spaces, in pixels.
struct Gaps {
    double widest = 0;
    int spaces = 0;
};

Gaps gaps_of(PangoLayoutLine* line) {
    Gaps g;
    const char* text = pango_layout_get_text(line->layout);
    for (GSList* run = line->runs; run; run = run->next) {
        const auto* item = static_cast<const PangoGlyphItem*>(run->data);
        for (int i = 0; i < item->glyphs->num_glyphs; ++i) {
            const int at = item->item->offset + item->glyphs->log_clusters[i];
            if (text[at] != ' ') continue;
            ++g.spaces;
            g.widest = std::max(g.widest, item->glyphs->glyphs[i].geometry.width / double(PANGO_SCALE));
        }
    }
    return g;
}

}  // namespace

bool text_is_rtl(const std::string& text, bool otherwise) {
    std::vector<char32_t> cps;
    if (!decode_utf8(text, cps)) return otherwise;
    for (char32_t c : cps) {
        // The first letter of a right-to-left script, or of any other, decides.
        const bool rtl = (c >= 0x0590 && c <= 0x08ff) || (c >= 0xfb1d && c <= 0xfdff) || (c >= 0xfe70 && c <= 0xfeff) ||
                         (c >= 0x10800 && c <= 0x10fff) || (c >= 0x1e800 && c <= 0x1efff);
        if (rtl) {
            // Arabic-Indic digits and marks are weak, as in the bidirectional algorithm.
            const bool weak = (c >= 0x0660 && c <= 0x0669) || (c >= 0x06f0 && c <= 0x06f9) || (c >= 0x064b && c <= 0x065f);
            if (!weak) return true;
            continue;
        }
        if (g_unichar_isalpha(static_cast<gunichar>(c))) return false;
    }
    return otherwise;
}

std::string digits_of(int n, const std::string& digits) {
    std::vector<char32_t> d;
    if (!decode_utf8(digits, d) || d.size() != 10) d = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    std::string out;
    for (char c : std::to_string(n)) out += encode_utf8(d[static_cast<std::size_t>(c - '0')]);
    return out;
}

PangoLayout* paragraph_layout(const Typesetter& type, const PageStyle& style, const std::string& text, bool justified) {
    const double column = style.width - 2 * style.margin - number_room;
    PangoLayout* l = type.layout(text, style.text_font, style.text_size, column, Align::left);
    // Lines in the paragraph's own direction, each unjustified one (and the
    // last) from its start side. Justifying does not move the line breaks.
    pango_layout_set_auto_dir(l, TRUE);
    pango_layout_set_justify(l, justified);
    pango_layout_set_wrap(l, PANGO_WRAP_WORD);
    pango_layout_set_line_spacing(l, static_cast<float>(style.line_spacing));
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_language_new(pango_language_from_string(style.language.c_str())));
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
    return l;
}

PageLayout::PageLayout(const Typesetter& type, const PageStyle& style, int hadith,
                       const std::vector<std::string>& paragraphs)
    : type_(type), style_(style), hadith_(hadith) {
    double flow = 0;
    for (std::size_t p = 0; p < paragraphs.size(); ++p) {
        const bool rtl = text_is_rtl(paragraphs[p], style.right_to_left);
        PangoLayout* justified = paragraph_layout(type, style, paragraphs[p]);
        PangoLayout* ragged = paragraph_layout(type, style, paragraphs[p], false);
        paragraphs_.push_back(justified);
        paragraphs_.push_back(ragged);
        rtl_.push_back(rtl);
        // The font's own space, measured on the unjustified lines.
        double space = 0;
        for (GSList* line = pango_layout_get_lines_readonly(ragged); line; line = line->next) {
            space = std::max(space, gaps_of(static_cast<PangoLayoutLine*>(line->data)).widest);
        }
        const bool same_lines = pango_layout_get_line_count(justified) == pango_layout_get_line_count(ragged);

        if (p > 0) flow += style.paragraph_gap;
        const double x = rtl ? style.margin : style.margin + number_room;
        PangoLayoutIter* it = pango_layout_get_iter(justified);
        PangoLayoutIter* ragged_it = pango_layout_get_iter(ragged);
        double bottom = flow;
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            const Gaps gaps = gaps_of(line);
            const bool holes = same_lines && gaps.widest > widest_gap_in_spaces * space;
            PangoLayoutIter* chosen = holes ? ragged_it : it;
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(chosen, nullptr, &logical);
            Laid laid;
            laid.line = pango_layout_iter_get_line_readonly(chosen);
            laid.word_gap = holes ? space : gaps.widest;
            laid.paragraph = static_cast<int>(p);
            laid.flow_top = flow + logical.y / double(PANGO_SCALE);
            laid.flow_bottom = laid.flow_top + logical.height / double(PANGO_SCALE);
            laid.x = x + logical.x / double(PANGO_SCALE);
            laid.baseline = pango_layout_iter_get_baseline(chosen) / double(PANGO_SCALE) - logical.y / double(PANGO_SCALE);
            laid.left = laid.x;
            laid.right = laid.x + logical.width / double(PANGO_SCALE);
            bottom = std::max(bottom, laid.flow_bottom);
            laid_.push_back(laid);
        } while (pango_layout_iter_next_line(it) && pango_layout_iter_next_line(ragged_it));
        pango_layout_iter_free(it);
        pango_layout_iter_free(ragged_it);
        flow = bottom;
    }

    // Parts: as many whole lines as the area holds below the heading room,
    // with the margin kept free at the foot.
    const double room = style.area_height - style.head_room - style.margin;
    std::size_t i = 0;
    while (i < laid_.size()) {
        const double top = laid_[i].flow_top;
        first_line_of_part_.push_back(static_cast<int>(i));
        std::size_t j = i;
        while (j < laid_.size() && laid_[j].flow_bottom - top <= room) ++j;
        if (j == i) {
            lines_fit_ = false;
            ++j;  // a line taller than a part: it goes alone, and the page is refused
        }
        const double used = laid_[j - 1].flow_bottom - top;
        part_heights_.push_back(std::ceil(style.head_room + used + style.margin));
        i = j;
    }
    if (part_heights_.empty()) {
        first_line_of_part_.push_back(0);
        part_heights_.push_back(style.area_height);
    }
    // A page of one part fills the page area, so it covers the screen above the bar.
    if (part_heights_.size() == 1) part_heights_[0] = std::max(part_heights_[0], style.area_height);

    for (std::size_t k = 0; k < laid_.size(); ++k) {
        int part = 0;
        while (part + 1 < parts() && static_cast<int>(k) >= first_line_of_part_[static_cast<std::size_t>(part + 1)]) ++part;
        const Laid& l = laid_[k];
        lines_.push_back({l.paragraph, part, {l.left, in_part(l.flow_top, part), l.right, in_part(l.flow_bottom, part)}});
    }
}

PageLayout::~PageLayout() {
    for (PangoLayout* l : paragraphs_) g_object_unref(l);
}

double PageLayout::widest_word_gap() const {
    double widest = 0;
    for (const Laid& l : laid_) widest = std::max(widest, l.word_gap);
    return widest;
}

double PageLayout::part_top(int part) const {
    const int first = first_line_of_part_[static_cast<std::size_t>(part)];
    return first < static_cast<int>(laid_.size()) ? laid_[static_cast<std::size_t>(first)].flow_top : 0;
}

std::string PageLayout::filled(const std::string& pattern, int part) const {
    std::string s = replace_all(pattern, "{n}", digits_of(hadith_, style_.digits));
    s = replace_all(s, "{k}", digits_of(part + 1, style_.digits));
    return replace_all(s, "{parts}", digits_of(parts(), style_.digits));
}

void PageLayout::draw_part(Picture& p, int part) const {
    const double w = p.width(), h = p.height();
    p.fill_rect(0, 0, w, h, style_.paper);
    p.frame(frame_inset, frame_inset, w - 2 * frame_inset, h - 2 * frame_inset, 6, 2, style_.rule);

    // The heading on the page's start side, a rule beneath it.
    const std::string heading = filled(part == 0 ? style_.first_heading : style_.later_heading, part);
    const bool heading_rtl = text_is_rtl(heading, style_.right_to_left);
    const double head_h = type_.measure(heading, style_.heading_font, style_.heading_size).second;
    const double head_y = (style_.head_room - 6 - head_h) / 2 + 2;
    type_.draw(p, heading, style_.heading_font, style_.heading_size, heading_rtl ? w - style_.margin : style_.margin,
               head_y, style_.heading, heading_rtl ? Align::right : Align::left);
    p.fill_rect(style_.margin, style_.head_room - 6, w - 2 * style_.margin, 2, style_.rule);
    if (parts() > 1 && !style_.part_note.empty()) {
        const std::string note = filled(style_.part_note, part);
        const bool note_rtl = text_is_rtl(note, style_.right_to_left);
        type_.draw(p, note, style_.note_font, 13, note_rtl ? style_.margin : w - style_.margin, h - 32, style_.heading,
                   note_rtl ? Align::left : Align::right);
    }

    cairo_t* cr = p.cr();
    for (std::size_t k = 0; k < laid_.size(); ++k) {
        const PageLine& line = lines_[k];
        if (line.part != part) continue;
        const Laid& l = laid_[k];
        const bool first_of_paragraph = k == 0 || laid_[k - 1].paragraph != l.paragraph;
        p.colour(style_.ink);
        cairo_move_to(cr, l.x, line.box.y0 + l.baseline);
        pango_cairo_show_layout_line(cr, l.line);
        if (!first_of_paragraph) continue;
        // A rule in the gap above a paragraph that does not open its part.
        if (k > 0 && lines_[k - 1].part == part) {
            const double y = std::round(line.box.y0 - style_.paragraph_gap / 2);
            p.fill_rect(style_.margin, y, w - 2 * style_.margin, 1, style_.rule);
        }
        const bool rtl = rtl_[static_cast<std::size_t>(l.paragraph)];
        const std::string number = digits_of(l.paragraph + 1, style_.digits);
        if (style_.number_in_ring) {
            const double cx = rtl ? w - style_.margin - 16 : style_.margin + 16;
            const double cy = (line.box.y0 + line.box.y1) / 2;
            p.ring(cx, cy, 16, 13.5, style_.rule);
            const double nh = type_.measure(number, style_.number_font, 16).second;
            type_.draw(p, number, style_.number_font, 16, cx, cy - nh / 2, style_.heading, Align::centre);
        } else {
            const std::string label = number + ".";
            type_.draw(p, label, style_.number_font, 20, rtl ? w - style_.margin : style_.margin, line.box.y0 + 2,
                       style_.heading, rtl ? Align::right : Align::left);
        }
    }
}

int PageLayout::overlay_part(int paragraph) const {
    for (const PageLine& l : lines_) {
        if (l.paragraph == paragraph) return l.part;
    }
    return 0;
}

std::vector<Box> PageLayout::overlay_bands(int paragraph) const {
    const int owner = overlay_part(paragraph);
    std::vector<Box> bands;
    int band_part = -1;
    for (const PageLine& l : lines_) {
        if (l.paragraph != paragraph) continue;
        // A later part hangs right below the parts before it.
        double shift = 0;
        for (int q = owner; q < l.part; ++q) shift += part_height(q);
        const double y0 = std::floor(l.box.y0 + shift - overlay_pad), y1 = std::ceil(l.box.y1 + shift + overlay_pad);
        if (l.part != band_part) {
            bands.push_back({0, y0, style_.width, y1});
            band_part = l.part;
        } else {
            bands.back().y0 = std::min(bands.back().y0, y0);
            bands.back().y1 = std::max(bands.back().y1, y1);
        }
    }
    return bands;
}

int PageLayout::overlay_height(int paragraph) const {
    double h = 1;
    for (const Box& b : overlay_bands(paragraph)) h = std::max(h, b.y1);
    return static_cast<int>(std::ceil(h));
}

void PageLayout::draw_overlay(Picture& p, int paragraph, Rgba fill, Rgba edge) const {
    for (const Box& b : overlay_bands(paragraph)) {
        p.fill_rect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0, fill);
        // Drawn over the fill: the edges replace it rather than blend with it.
        cairo_set_operator(p.cr(), CAIRO_OPERATOR_SOURCE);
        p.fill_rect(b.x0, b.y0, b.x1 - b.x0, 3, edge);
        p.fill_rect(b.x0, b.y1 - 3, b.x1 - b.x0, 3, edge);
        cairo_set_operator(p.cr(), CAIRO_OPERATOR_OVER);
    }
}

}  // namespace pack
