// A hadith page laid out by Pango: paragraphs broken into justified lines in
// their own direction (a line that justifying would leave with holes set
// unjustified), numbered, then shared out over page parts at line
// boundaries; and each paragraph's overlay from the extents of its lines.
#pragma once

#include <pango/pango.h>

#include <string>
#include <vector>

#include "draw.h"
#include "source_text.h"

namespace pack {

struct PageStyle {
    FontRole text_font = FontRole::arabic;
    double text_size = 32;
    double line_spacing = 1.2;  // times the font's own line height
    double paragraph_gap = 22;
    double margin = 40;
    FontRole heading_font = FontRole::arabic;
    double heading_size = 28;
    double head_room = 84;  // above the first line of every part: the heading and its rule
    FontRole number_font = FontRole::arabic;
    bool number_in_ring = true;  // a ring on the start side; otherwise "N." before the paragraph
    std::string digits = "0123456789";
    std::string language = "ar";
    bool right_to_left = true;  // for paragraphs with no strong direction of their own
    double width = 720;
    double area_height = 1050;  // the most a part may be: the page area above the bar
    int max_parts = 3;
    Rgba paper, ink, heading, rule;
    // Headings of the first and of every later part, and a note at the foot
    // of each part of a page in parts ("" = none); {n}, {k}, {parts} are filled in.
    std::string first_heading, later_heading, part_note;
    FontRole note_font = FontRole::interface;
};

// A box in a part's own pixels.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One line of the page: its paragraph, the part it lies on, its logical
// extents in that part's pixels.
struct PageLine {
    int paragraph = 0;
    int part = 0;
    Box box;
};

// A paragraph laid out as a page lays it out, for measuring: justified, or
// each line from its start side.
PangoLayout* paragraph_layout(const Typesetter& type, const PageStyle& style, const std::string& text,
                              bool justified = true);

class PageLayout {
public:
    // `paragraphs` are numbered from 1 in order.
    PageLayout(const Typesetter& type, const PageStyle& style, int hadith, const std::vector<std::string>& paragraphs);
    ~PageLayout();
    PageLayout(const PageLayout&) = delete;
    PageLayout& operator=(const PageLayout&) = delete;

    // The parts the page needs; more than style.max_parts means it cannot be built.
    int parts() const { return static_cast<int>(part_heights_.size()); }
    // False when a single line is taller than a part can hold.
    bool lines_fit() const { return lines_fit_; }
    double part_height(int part) const { return part_heights_[static_cast<std::size_t>(part)]; }
    const std::vector<PageLine>& lines() const { return lines_; }

    void draw_part(Picture& picture, int part) const;
    // The heading of the page's first part, as drawn.
    std::string heading() const { return filled(style_.first_heading, 0); }

    // The part on which paragraph p (0-based) starts: its overlay lies on it.
    int overlay_part(int paragraph) const;
    // The bands paragraph p's overlay paints, in its part's pixels: one for
    // each part its lines lie on, over those lines and `pad` around them.
    std::vector<Box> overlay_bands(int paragraph) const;
    void draw_overlay(Picture& picture, int paragraph, Rgba fill, Rgba edge) const;
    // How tall paragraph p's overlay picture is: down to its last band.
    int overlay_height(int paragraph) const;

    static constexpr double overlay_pad = 4;

    // The widest gap between two words on the page as it is drawn, in pixels.
    double widest_word_gap() const;

private:
    struct Laid {
        PangoLayoutLine* line;
        int paragraph;
        double flow_top, flow_bottom;  // in the page's flow, before it is shared out
        double x, baseline;            // where the line is drawn from, relative to its flow place
        double left, right;
        double word_gap;  // its widest, as drawn
    };

    std::string filled(const std::string& pattern, int part) const;
    double part_top(int part) const;  // flow position of the part's first line
    double in_part(double flow_y, int part) const { return flow_y - part_top(part) + style_.head_room; }

    const Typesetter& type_;
    PageStyle style_;
    int hadith_;
    std::vector<PangoLayout*> paragraphs_;  // each paragraph justified and unjustified
    std::vector<bool> rtl_;
    std::vector<Laid> laid_;
    std::vector<PageLine> lines_;
    std::vector<int> first_line_of_part_;
    std::vector<double> part_heights_;
    bool lines_fit_ = true;
};

// Whether text reads right to left: by its first letter; `otherwise` for
// text without letters.
bool text_is_rtl(const std::string& text, bool otherwise);

// A number in the given digits, "0123456789" or others of ten characters.
std::string digits_of(int n, const std::string& digits);

}  // namespace pack
