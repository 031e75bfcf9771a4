// The interface pictures, drawn with Cairo and Pango in the edition's look.
#include "images.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <pango/pangocairo.h>

#include "content/catalogue.h"
#include "demo_pack.h"
#include "layout.h"

namespace pack {

namespace {

// Draws the interface pictures by name in one edition's colours, texts and fonts. The drawing
// entry point gathers the colours, then matches the name against tables and single names until one
// painter takes it; the painters get finished texts, not the edition. Two other entry points serve
// checks: one pairs each drawn text with its font role, the other measures the intro column with
// the routine that also draws it. Painter, text list and measurement must therefore change
// together. Picture heights come from a shared description of the app's pictures, built on first
// use.
constexpr double margin = 40;

struct Look {
    Rgba paper, ink, heading, rule, bar, control, control_text, faded, faded_text, loop_on, favourite, button,
        list_button, selection, selection_edge, caption, note;
};

Look look_of(const Edition& e) {
    auto c = [&e](const char* key) { return e.colour(std::string("colours.") + key); };
    // Filled by position, so the keys must stand in the order Look declares its fields. Every
    // field is an Rgba, so a swapped pair would compile and merely paint the wrong colours.
    return {c("paper"),    c("ink"),      c("heading"), c("rule"),        c("bar"),         c("control"),
            c("control_text"), c("faded"), c("faded_text"), c("loop_on"), c("favourite"),   c("button"),
            c("list_button"),  c("selection"), c("selection_edge"), c("caption"), c("note")};
}

std::string text_of(const Edition& e, const std::string& key) { return e.text("texts." + key); }

using Icon = std::function<void(const Picture&, double cx, double cy, Rgba)>;

// Like the other icons, it uses fixed pixel offsets from the centre it is given and does not grow
// with the picture. The triangle reaches 14 to the left and 18 to the right, which brings its
// heavy left side nearer the middle.
void icon_play(const Picture& c, double cx, double cy, Rgba col) {
    c.polygon({{cx - 14, cy - 18}, {cx - 14, cy + 18}, {cx + 18, cy}}, col);
}
void icon_pause(const Picture& c, double cx, double cy, Rgba col) {
    c.rounded_rect(cx - 15, cy - 18, 11, 36, 2, col);
    c.rounded_rect(cx + 4, cy - 18, 11, 36, 2, col);
}
void icon_stop(const Picture& c, double cx, double cy, Rgba col) { c.rounded_rect(cx - 16, cy - 16, 32, 32, 3, col); }
void icon_previous(const Picture& c, double cx, double cy, Rgba col) {
    c.fill_rect(cx - 22, cy - 16, 5, 32, col);
    c.polygon({{cx - 17, cy}, {cx + 2, cy - 16}, {cx + 2, cy + 16}}, col);
    c.polygon({{cx + 2, cy}, {cx + 21, cy - 16}, {cx + 21, cy + 16}}, col);
}
// The mirror of icon_previous about cx: the bar from cx - 22 to cx - 17 there runs from cx + 17 to
// cx + 22 here. A change to one belongs in both.
void icon_next(const Picture& c, double cx, double cy, Rgba col) {
    c.fill_rect(cx + 17, cy - 16, 5, 32, col);
    c.polygon({{cx + 17, cy}, {cx - 2, cy - 16}, {cx - 2, cy + 16}}, col);
    c.polygon({{cx - 2, cy}, {cx - 21, cy - 16}, {cx - 21, cy + 16}}, col);
}
void icon_loop(const Picture& c, double cx, double cy, Rgba col) {
    // A ring open at the top right, the arrow head in the gap.
    constexpr double pi = 3.14159265358979323846;
    c.colour(col);
    cairo_t* cr = c.cr();
    // Without a new sub-path, the arc would be joined by a line to whatever point the context was
    // left at.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, 18, -pi / 2 + 0.55, 3 * pi / 2 - 0.05);
    // The outer arc runs clockwise from 0.55 radians past the top to 0.05 short of it. This one
    // returns along the inner radius, and closing the path leaves a band 6 px wide to fill.
    cairo_arc_negative(cr, cx, cy, 12, 3 * pi / 2 - 0.05, -pi / 2 + 0.55);
    cairo_close_path(cr);
    cairo_fill(cr);
    c.polygon({{cx + 8, cy - 24}, {cx + 8, cy - 6}, {cx + 22, cy - 15}}, col);
}
void icon_list(const Picture& c, double cx, double cy, Rgba col) {
    for (int i = -1; i <= 1; ++i) {
        c.circle(cx - 18, cy + i * 12, 3.5, col);
        c.rounded_rect(cx - 10, cy + i * 12 - 3, 30, 6, 2, col);
    }
}
void icon_menu(const Picture& c, double cx, double cy, Rgba col) {
    c.polygon({{cx - 20, cy - 2}, {cx, cy - 20}, {cx + 20, cy - 2}}, col);
    c.fill_rect(cx - 14, cy - 2, 28, 20, col);
}

// The ten corners of a five-pointed star, alternating between the two radii at steps of 36
// degrees. Corner 0 is at -90 degrees, so a point stands straight up at cy - outer, and corner 1
// is an inner one at -54 degrees.
std::vector<std::pair<double, double>> star(double cx, double cy, double outer, double inner) {
    constexpr double pi = 3.14159265358979323846;
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -pi / 2 + i * pi / 5;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pts;
}

// A label in the bottom band of a control, shrunk to fit its width.
void control_label(const Picture& c, const Typesetter& t, const std::string& label, Rgba colour, double size = 14) {
    // The requested size is only the upper bound; the label must fit the width less 6 px a side
    // and a height of 22.
    const double s = t.fitting_size(label, FontRole::interface_bold, size, c.width() - 12, 22, false);
    const double h = t.measure(label, FontRole::interface_bold, s).second;
    t.draw(c, label, FontRole::interface_bold, s, c.width() / 2.0, c.height() - 20 - h / 2, colour, Align::centre);
}

// `faded` decides the plate, the frame and the label's colour. The icon's colour is a separate
// argument because it does not always follow: the loop control wears its own colour, or a grey
// icon, on an unfaded plate.
void paint_control(const Picture& c, const Typesetter& t, const Look& k, const Icon& icon, const std::string& label,
                   bool faded, Rgba icon_colour) {
    c.rounded_rect(4, 4, c.width() - 8, c.height() - 8, 14, faded ? k.faded : k.control);
    if (!faded) c.frame(8, 8, c.width() - 16, c.height() - 16, 14, 2, k.rule);
    icon(c, c.width() / 2.0, c.height() * 0.4, icon_colour);
    control_label(c, t, label, faded ? k.faded_text : k.control_text);
}

void paint_favourite(const Picture& c, const Typesetter& t, const Look& k, bool marked, const std::string& label) {
    c.rounded_rect(4, 4, c.width() - 8, c.height() - 8, 14, k.control);
    c.frame(4, 4, c.width() - 8, c.height() - 8, 14, 2, k.rule);
    const double cx = c.width() / 2.0, cy = c.height() * 0.4;
    if (marked) {
        c.polygon(star(cx, cy, 26, 11), k.favourite);
    } else {
        c.polygon(star(cx, cy, 26, 11), k.control_text);
        // The hollow star is a full one with a smaller one in the plate's colour laid over it, so
        // only an outline remains. This holds only while the inner colour equals the plate's.
        c.polygon(star(cx, cy + 0.5, 19, 7.5), k.control);
    }
    control_label(c, t, label, k.control_text, 13);
}

void paint_language(const Picture& c, const Typesetter& t, const Look& k, const std::string& label,
                    const std::string& note, FontRole label_font) {
    c.rounded_rect(4, 4, c.width() - 8, c.height() - 8, 14, k.control);
    c.frame(4, 4, c.width() - 8, c.height() - 8, 14, 2, k.rule);
    // Arabic starts from a slightly larger size than the other font. The label is then centred on
    // y = 34 whatever the picture's height, so a label 40 high starts at 14, while the note goes
    // to the bottom band.
    const double s = t.fitting_size(label, label_font, label_font == FontRole::arabic ? 30 : 28, c.width() - 20, 52, false);
    const double h = t.measure(label, label_font, s).second;
    t.draw(c, label, label_font, s, c.width() / 2.0, 34 - h / 2, k.control_text, Align::centre);
    control_label(c, t, note, k.control_text);
}

void paint_button(const Picture& c, const Typesetter& t, const Look& k, const std::string& label, double size) {
    c.rounded_rect(0, 0, c.width(), c.height(), 24, k.button);
    c.frame(0, 0, c.width(), c.height(), 24, 3, k.rule);
    // The given size is a maximum: a longer label shrinks until 15 px stay free at each side and 6
    // above and below.
    const double s = t.fitting_size(label, FontRole::interface_bold, size, c.width() - 30, c.height() - 12, false);
    const double h = t.measure(label, FontRole::interface_bold, s).second;
    t.draw(c, label, FontRole::interface_bold, s, c.width() / 2.0, (c.height() - h) / 2, k.control_text, Align::centre);
}

void paint_list_button(const Picture& c, const Typesetter& t, const Look& k, int hadith, const std::string& label,
                       const std::string& digits) {
    c.rounded_rect(0, 0, c.width(), c.height(), 12, k.list_button);
    c.frame(0, 0, c.width(), c.height(), 12, 2, k.button);
    // The disc keeps 9 px from the left, top and bottom edges, and the label takes what is left.
    // At a height of 50 the radius is 16, the disc spans x 9 to 41, the label starts at 49, and
    // its room is the width less 57.
    const double r = c.height() / 2.0 - 9;
    c.circle(9 + r, c.height() / 2.0, r, k.button);
    const std::string number = digits_of(hadith, digits);
    const double nh = t.measure(number, FontRole::interface_bold, 16).second;
    t.draw(c, number, FontRole::interface_bold, 16, 9 + r, (c.height() - nh) / 2, k.control_text, Align::centre);
    const double left = 9 + 2 * r + 8;
    const double room = c.width() - left - 8;
    // The whole label, wrapped to two lines where one is too short, shrunk
    // only when two lines do not hold it.
    const double s = t.fitting_size(label, FontRole::interface_bold, 15, room, c.height() - 8, true, 9);
    PangoLayout* l = t.layout(label, FontRole::interface_bold, s, room, Align::left);
    // Pango takes each paragraph's direction from its own text, and swaps left and right alignment
    // where that differs from the context's direction. One call thus serves labels in either
    // script.
    pango_layout_set_auto_dir(l, TRUE);
    pango_layout_set_spacing(l, -1 * PANGO_SCALE);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(l, &w, &h);
    c.colour(k.ink);
    cairo_move_to(c.cr(), left, (c.height() - h) / 2.0);
    pango_cairo_show_layout(c.cr(), l);
    g_object_unref(l);
}

void paint_pointer(const Picture& c, const Look& k) {
    // The tour places the picture's top-left corner on the top middle of each
    // control, so the picture covers the control's right half. A solid arrow
    // in the selection's colour lies in that half's upper part, pointing left
    // at the icon from beside it, and leaves the label below it free; it is
    // short and level, so that nobody takes it for the mouse cursor.
    const double s = c.width() / 60.0, mid = c.height() * 0.4;
    // The corners are given for a picture 60 units wide, with y counted from the level of the
    // icon. At a width of 120 each unit is 2 px, so the tip at 24 lands on x = 48.
    std::vector<std::pair<double, double>> arrow;
    for (auto [x, y] : std::vector<std::pair<double, double>>{
             {24, 0}, {42, -17}, {42, -7}, {55, -7}, {55, 7}, {42, 7}, {42, 17}}) {
        arrow.emplace_back(x * s, mid + y * s);
    }
    // A dark edge keeps it clear on a bright control and on a greyed one.
    for (double dx : {-1.5, 0.0, 1.5}) {
        // Nine copies, shifted by up to 1.5 px each way, leave a thin edge of ink once the arrow
        // is painted over them. The edge does not scale with the picture, and the arrow has to
        // come last.
        for (double dy : {-1.5, 0.0, 1.5}) {
            std::vector<std::pair<double, double>> moved;
            for (auto [x, y] : arrow) moved.emplace_back(x + dx, y + dy);
            c.polygon(moved, k.ink);
        }
    }
    c.polygon(arrow, k.selection_edge);
}

bool rtl(const std::string& text) { return text_is_rtl(text, false); }

void paint_caption(const Picture& c, const Typesetter& t, const Look& k, const std::string& title,
                   const std::string& text) {
    c.rounded_rect(0, 0, c.width(), c.height(), 14, k.caption);
    c.frame(0, 0, c.width(), c.height(), 14, 3, k.button);
    const bool right = rtl(title);
    // The title's own direction chooses its side: the x passed is the right edge less 14 for
    // right-aligned text, or 14 for left-aligned.
    t.draw(c, title, FontRole::interface_bold, 18, right ? c.width() - 14 : 14, 6, k.button,
           right ? Align::right : Align::left);
    // The body starts at y = 34, so taking 38 from the height leaves 4 px below it. Its direction
    // is found separately from the title's, so the two may differ.
    const double s = t.fitting_size(text, FontRole::interface, 15, c.width() - 28, c.height() - 38, true, 9);
    PangoLayout* l = t.layout(text, FontRole::interface, s, c.width() - 28, Align::left);
    pango_layout_set_auto_dir(l, TRUE);
    c.colour(k.ink);
    cairo_move_to(c.cr(), 14, 34);
    pango_cairo_show_layout(c.cr(), l);
    g_object_unref(l);
}

// The intro or contact text: a title, a rule, paragraphs and a closing line,
// laid out as one column `width` wide.
struct Column {
    std::string title;
    std::vector<std::string> paragraphs;
    // When this is empty, draw_column leaves out the closing rule as well.
    std::string end;
};

// Empty paragraphs are skipped, so the numbering may have gaps: with intro_1 and intro_3 filled
// and intro_2 empty, the column has two paragraphs and no blank space between them.
Column intro_column(const Edition& e) {
    Column c{text_of(e, "intro_title"), {}, text_of(e, "intro_end")};
    for (int i = 1; i <= intro_paragraphs; ++i) {
        const std::string p = text_of(e, "intro_" + std::to_string(i));
        if (!p.empty()) c.paragraphs.push_back(p);
    }
    return c;
}

// Gathers paragraphs as intro_column does, but with no closing line.
Column contact_column(const Edition& e) {
    Column c{text_of(e, "contact_title"), {}, ""};
    for (int i = 1; i <= contact_paragraphs; ++i) {
        const std::string p = text_of(e, "contact_" + std::to_string(i));
        if (!p.empty()) c.paragraphs.push_back(p);
    }
    return c;
}

// Draws the column with its top at `top` (negative to draw a lower slice of
// it), returning the y below its last line.
double draw_column(const Picture& p, const Typesetter& t, const Look& k, const Column& col, double x, double top,
                   double width, double body_size, bool draw) {
    const bool right = rtl(col.title);
    // With `draw` false nothing is painted, yet every layout below is still made and measured, so
    // the height found is the height a drawing takes.
    if (draw) {
        t.draw(p, col.title, FontRole::interface_bold, 40, right ? x + width : x, top + 40, k.heading,
               right ? Align::right : Align::left);
        p.fill_rect(x, top + 100, width, 2, k.rule);
    }
    // The head takes a fixed 130 px, since the title's height is not measured: title at 40, rule
    // at 100, first paragraph at 130. A larger title font needs these numbers changed.
    double y = top + 130;
    for (const std::string& para : col.paragraphs) {
        PangoLayout* l = t.layout(para, FontRole::translation, body_size, width, Align::left);
        pango_layout_set_auto_dir(l, TRUE);
        int w = 0, h = 0;
        pango_layout_get_pixel_size(l, &w, &h);
        if (draw) {
            p.colour(k.ink);
            cairo_move_to(p.cr(), x, y);
            pango_cairo_show_layout(p.cr(), l);
        }
        g_object_unref(l);
        // The gap between paragraphs follows the text size: 16.2 px at size 27.
        y += h + body_size * 0.6;
    }
    if (!col.end.empty()) {
        y += 16;
        if (draw) p.fill_rect(x, y, width, 2, k.rule);
        // Measured within the column's width, so a closing line that wraps counts with its full
        // height. With a height of 24, this block adds 16 + 16 + 24 = 56 px.
        const double h = t.measure(col.end, FontRole::interface, 18, width).second;
        if (draw) t.draw(p, col.end, FontRole::interface, 18, x, y + 16, k.note, Align::centre, width);
        y += 16 + h;
    }
    // The height of the column, not a position: the same text gives the same result whether `top`
    // is 0 or negative.
    return y - top;
}

// Built from a catalogue on the first call and kept for the rest of the run. The language
// guarantees that a static local is initialised once, even when several threads arrive together.
const tools::DemoPack& app_pictures() {
    static const tools::DemoPack pictures = tools::describe_demo_pack(content::Catalogue());
    return pictures;
}

// Gives 0 for a name the description does not hold, and looks it up with find so that the shared
// map stays unchanged.
int picture_height(const std::string& name) {
    auto it = app_pictures().images.find(name);
    return it == app_pictures().images.end() ? 0 : it->second.h;
}

void paint_web_icon(const Picture& c, const Typesetter& t, const Look& k, const std::string& label) {
    const double w = c.width(), h = c.height();
    c.rounded_rect(0, 0, w, h, w / 5.0, k.button);
    const double cx = w / 2, cy = h * 0.42, r = w * 0.28;
    c.ring(cx, cy, r, r - 5, k.rule);
    for (const double dy : {-r / 2, r / 2}) {
        // A chord half a radius from the centre has a half length of r times the root of 3/4,
        // about 0.866 r, so the line ends on the ring. At a width of 100, r is 28 and the half
        // length about 24.
        const double half = r * 0.866;
        c.fill_rect(cx - half, cy + dy - 2, 2 * half, 4, k.rule);
    }
    c.fill_rect(cx - r, cy - 2, 2 * r, 4, k.rule);
    c.fill_rect(cx - 2, cy - r, 4, 2 * r, k.rule);
    const double s = t.fitting_size(label, FontRole::interface_bold, h / 9, w - 12, h * 0.2, false);
    t.draw(c, label, FontRole::interface_bold, s, cx, h * 0.78, k.control_text, Align::centre);
}

void paint_menu_title(const Picture& c, const Typesetter& t, const Look& k, const std::string& title,
                      const std::string& subtitle) {
    c.fill_rect(0, 0, c.width(), c.height(), k.button);
    c.fill_rect(0, 8, c.width(), 3, k.rule);
    c.fill_rect(0, c.height() - 11, c.width(), 3, k.rule);
    // The height limits keep the two lines apart: a title starting at 36 and at most 80 high ends
    // by 116, above the subtitle's start at 122.
    const double s = t.fitting_size(title, FontRole::interface_bold, 48, c.width() - 40, 80, false);
    t.draw(c, title, FontRole::interface_bold, s, c.width() / 2.0, 36, k.control_text, Align::centre);
    const double s2 = t.fitting_size(subtitle, FontRole::interface, 20, c.width() - 40, 40, false);
    t.draw(c, subtitle, FontRole::interface, s2, c.width() / 2.0, 122, k.control_text, Align::centre);
}

// One row of the control table. The picture's name and the key of its text are kept apart so that
// a greyed picture can share its live twin's text: btn_play_faded is labelled from btn_play_all.
struct ControlDesign {
    const char* name;
    Icon icon;
    const char* text;
    bool faded;
};

// Holds only the controls whose icon colour follows from `faded`. The loop pictures choose theirs
// separately and are matched by name in draw_interface_image.
const std::vector<ControlDesign>& control_designs() {
    static const std::vector<ControlDesign> d = {
        {"btn_play_all", icon_play, "btn_play_all", false},
        {"pause", icon_pause, "pause", false},
        {"stop", icon_stop, "stop", false},
        {"btn_play_previous", icon_previous, "btn_play_previous", false},
        {"btn_play_next", icon_next, "btn_play_next", false},
        {"btn_play_faded", icon_play, "btn_play_all", true},
        {"pause_faded", icon_pause, "pause", true},
        {"stop_faded", icon_stop, "stop", true},
        {"btn_play_previous_faded", icon_previous, "btn_play_previous", true},
        {"btn_play_next_faded", icon_next, "btn_play_next", true},
        {"hadith_selection", icon_list, "hadith_selection", false},
        {"btn_menu", icon_menu, "btn_menu", false},
    };
    return d;
}

// Each name serves both as the picture's name and as the key of its text. For the captions below,
// the key of the title is the name with _title added.
const char* const menu_buttons[] = {"btn_start", "btn_favourites", "btn_intro", "btn_contact", "btn_quit"};
const char* const captions[] = {"tool_tip_loop", "tool_tip_play", "tool_tip_previous",
                                "tool_tip_next", "tool_tip_stop", "tool_tip_pause"};

}  // namespace

// Rules out the overlays of segments and the hadith pages. A page needs both the prefix and a
// language ending, so hadith_selection, which has only the prefix, remains an interface picture.
bool is_interface_image(const std::string& name) {
    if (content::segment_of_overlay(name)) return false;
    const bool page = name.rfind("hadith", 0) == 0 && name.size() > 3 &&
                      (name.compare(name.size() - 3, 3, "_ar") == 0 || name.compare(name.size() - 3, 3, "_en") == 0);
    return !page;
}

std::vector<InterfaceText> interface_texts(const Edition& e) {
    // The font each text is drawn in; the rest are labels in the bold interface font.
    static const std::map<std::string, FontRole> drawn_in = {
        {"arabic_trans", FontRole::arabic},          {"arabic_heading", FontRole::arabic},
        {"arabic_heading_continued", FontRole::arabic}, {"arabic_digits", FontRole::arabic},
        {"menu_subtitle", FontRole::interface},     {"intro_end", FontRole::interface},
        {"translation_part", FontRole::interface},
    };
    std::vector<InterfaceText> out;
    for (const KeySpec& k : edition_keys()) {
        if (std::string(k.section) != "texts") continue;
        const std::string key = k.key;
        // Said, never drawn: no font needs to hold it.
        if (key.rfind(spoken_prefix, 0) == 0) continue;
        // The role must be the one the painter uses, or a font check would ask the wrong font.
        // Bold is the default, and the tests below override it in turn.
        FontRole role = FontRole::interface_bold;
        auto it = drawn_in.find(key);
        if (it != drawn_in.end()) role = it->second;
        // The digit separates the paragraphs from their neighbours: intro_1 is set in the
        // translation font, while intro_title stays bold and intro_end keeps its role from the
        // map.
        const bool paragraph = (key.rfind("intro_", 0) == 0 || key.rfind("contact_", 0) == 0) &&
                               key.find_first_of("0123456789") != std::string::npos;
        if (paragraph) role = FontRole::translation;
        // Only a caption's body is drawn in the regular font; tool_tip_loop_title stays bold, as
        // paint_caption draws it.
        const bool caption = key.rfind("tool_tip_", 0) == 0 && key.find("_title") == std::string::npos;
        if (caption) role = FontRole::interface;
        out.push_back({"texts." + key, e.text("texts." + key), role});
    }
    for (int n = 1; n <= content::hadith_count; ++n) {
        const SourceLine& label = e.list_labels[static_cast<std::size_t>(n)];
        const SourceLine& title = e.titles[static_cast<std::size_t>(n)];
        out.push_back({"list." + std::to_string(n), label.text.empty() ? title.text : label.text,
                       FontRole::interface_bold});
    }
    return out;
}

bool intro_fits(const Edition& e, const Typesetter& t, int& needed, int& room) {
    // Measuring paints nothing, so a picture of one pixel is enough to satisfy draw_column.
    Picture scratch(1, 1);
    const Look k = look_of(e);
    // Width and size must match those used for the intro pages in draw_interface_image: 720 less
    // two margins of 40 gives a column 640 wide. Rounding up makes a height of 1200.2 need 1201.
    needed = static_cast<int>(std::ceil(
        draw_column(scratch, t, k, intro_column(e), margin, 0, 720 - 2 * margin, 27, false)));
    // The column runs on from the first picture into the second, so their heights are added rather
    // than checked one by one.
    room = picture_height("intro_pg1") + picture_height("intro_pg2");
    return needed <= room;
}

// The tables are tried first, then the single names, and the first match ends the search. Names
// are compared whole, so the order matters only for the last branch, which takes what nothing else
// claimed.
void draw_interface_image(const std::string& name, Picture& c, const Edition& e, const Typesetter& t) {
    const Look k = look_of(e);
    for (const ControlDesign& d : control_designs()) {
        if (name == d.name) {
            paint_control(c, t, k, d.icon, text_of(e, d.text), d.faded, d.faded ? k.faded_text : k.control_text);
            return;
        }
    }
    // A result of 0 means that the name is no list button, which works because hadiths are counted
    // from 1.
    if (const int n = content::hadith_of_list_button(name)) {
        const SourceLine& label = e.list_labels[static_cast<std::size_t>(n)];
        std::string text = label.text;
        if (text.empty()) {
            // The title's first line stands in for a label of its own.
            text = e.titles[static_cast<std::size_t>(n)].text;
            // "A#B" becomes "A". Without a '#', find gives npos and substr keeps the whole title.
            text = text.substr(0, text.find('#'));
        }
        paint_list_button(c, t, k, n, text, text_of(e, "translation_digits"));
        return;
    }
    for (const char* cap : captions) {
        if (name == cap) {
            paint_caption(c, t, k, text_of(e, std::string(cap) + "_title"), text_of(e, cap));
            return;
        }
    }
    for (const char* b : menu_buttons) {
        if (name == b) {
            paint_button(c, t, k, text_of(e, b), 34);
            return;
        }
    }
    if (name == "btn_loop") {
        paint_control(c, t, k, icon_loop, text_of(e, "btn_loop"), false, k.loop_on);
    } else if (name == "btn_loop_faded") {
        // Loop off is still a control that reacts: it keeps its frame, only its icon is greyed.
        paint_control(c, t, k, icon_loop, text_of(e, "btn_loop_faded"), false, k.faded_text);
    } else if (name == "btn_favourite" || name == "btn_favourite_1") {
        // The picture's name is also its text key, so the marked and unmarked states can carry
        // different labels.
        paint_favourite(c, t, k, name == "btn_favourite_1", text_of(e, name));
    } else if (name == "eng_trans" || name == "eng_trans_decoy") {
        // The decoy looks the same: only its reaction differs while the tour is due.
        paint_language(c, t, k, text_of(e, "eng_trans"), text_of(e, "eng_trans_note"), FontRole::interface_bold);
    } else if (name == "arabic_trans") {
        paint_language(c, t, k, text_of(e, "arabic_trans"), text_of(e, "arabic_trans_note"), FontRole::arabic);
    } else if (name == "base") {
        c.fill_rect(0, 0, c.width(), c.height(), k.bar);
        c.fill_rect(0, 0, c.width(), 3, k.rule);
    } else if (name == "stopper") {
        // Never seen: it waits off the screen's edge.
    } else if (name == "highlight") {
        c.rounded_rect(0, 0, c.width(), c.height(), 12, k.selection);
        c.frame(0, 0, c.width(), c.height(), 12, 4, k.selection_edge);
    } else if (name == "tool_tip_pointer") {
        paint_pointer(c, k);
    } else if (name == "menu_title") {
        paint_menu_title(c, t, k, text_of(e, "menu_title"), text_of(e, "menu_subtitle"));
    } else if (name == "intro_pg1" || name == "intro_pg2") {
        // One column over both pictures, which the screen stacks without a gap.
        c.fill_rect(0, 0, c.width(), c.height(), k.paper);
        // The second picture starts the column above its own top edge. If the first is 900 high, a
        // line at y = 950 of the column falls at y = 50 here. Both need the same width, or the
        // lines would break differently.
        const double top = name == "intro_pg1" ? 0 : -picture_height("intro_pg1");
        draw_column(c, t, k, intro_column(e), margin, top, c.width() - 2 * margin, 27, true);
    } else if (name == "contact_text") {
        c.rounded_rect(20, 0, c.width() - 40, c.height(), 24, k.paper);
        c.frame(20, 0, c.width() - 40, c.height(), 24, 3, k.rule);
        // The panel is inset by 20, and the text by a further 40, so 60 px stay free at each side
        // of the picture.
        draw_column(c, t, k, contact_column(e), margin + 20, 0, c.width() - 2 * margin - 40, 28, true);
    } else if (name == "fb_icon") {
        paint_web_icon(c, t, k, text_of(e, "fb_icon"));
    } else {
        // A name with no painter gets a plain plate bearing that name, so it is noticeable in the
        // app instead of being left blank.
        c.rounded_rect(0, 0, c.width(), c.height(), 8, k.faded);
        t.draw(c, name, FontRole::interface, 12, c.width() / 2.0, c.height() / 2.0 - 8, k.control_text, Align::centre);
    }
}

}  // namespace pack
