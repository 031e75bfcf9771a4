#include "demo_pack.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "bar/bar.h"
#include "content/rules.h"
#include "menu/kinds.h"
#include "reader/kinds.h"
#include "tour/tour.h"

namespace tools {

namespace {

using content::HadithRecord;
using content::TitleForm;
namespace screen = content::screen;

constexpr int screen_w = content::screen_width;
constexpr int screen_h = content::screen_height;
constexpr int base_top = 1050;  // the bottom bar starts here
constexpr int control_w = 120;
constexpr int control_h = 100;
constexpr int control_y = 1058;
constexpr int lower_row_y = 1170;
constexpr int one_part_page_h = 1050;
constexpr int multi_part_page_h = 1000;
constexpr int english_part_h = 900;
constexpr int page_margin = 40;
// Arabic parts keep room above the first block for the page's heading.
constexpr int arabic_page_top = 84;

void add(DemoPack& p, std::string_view screen, std::string_view kind, double x, double y) {
    p.layouts[std::string(screen)].entries.push_back({std::string(kind), x, y});
}

void size(DemoPack& p, std::string_view kind, platform::Size s) { p.images[std::string(kind)] = s; }

const char* const words[] = {"mercy",  "intention", "patience", "knowledge", "truth",   "kindness",
                             "prayer", "charity",   "faith",    "neighbour", "honesty", "gratitude"};

// Placeholder titles that keep to the catalogue's forms: one line of up to 52
// characters, or two lines split by '#' (up to 42 characters each in the small font).
std::string demo_title(const HadithRecord& r) {
    const std::string n = std::to_string(r.number);
    const std::string a = words[r.number % 12], b = words[(r.number * 5 + 3) % 12];
    switch (r.title_form) {
    case TitleForm::one_line:
        return "Hadith " + n + ": on " + a + " and " + b;
    case TitleForm::two_lines:
        return "Hadith " + n + ": on " + a + "#and the reward of " + b;
    case TitleForm::two_lines_small:
        return "Hadith " + n + ": on " + a + ", " + b + " and the#path of those who hold to " + a;
    }
    return "Hadith " + n;
}

void describe_menu(DemoPack& p) {
    size(p, menu::kind::menu_title, {720, 200});
    add(p, screen::menu, menu::kind::menu_title, 0, 80);
    // Quit stays on the favourites screen, so it keeps clear of the grid
    // (rows end at y = 988) and of that screen's Menu button (from y = 1156).
    int y = 300;
    for (std::string_view b : {menu::kind::btn_start, menu::kind::btn_favourites, menu::kind::btn_intro,
                               menu::kind::btn_contact, menu::kind::btn_quit}) {
        size(p, b, {400, 110});
        add(p, screen::menu, b, 160, y);
        y += 177;
    }
    // The selection bar waits above the top edge, covering no menu button.
    size(p, reader::kind::highlight, {216, 60});
    add(p, screen::menu, reader::kind::highlight, 0, -60);
}

// The bar, placeholders beneath their controls, the list, the bar's helpers.
void describe_reader(DemoPack& p) {
    size(p, bar::kind::base, {screen_w, screen_h - base_top});
    size(p, reader::kind::stopper, {content::stopper_max_width, screen_h});
    for (const bar::PlayerControl& c : bar::player_controls) {
        size(p, c.control, {control_w, control_h});
        size(p, c.placeholder, {control_w, control_h});
    }
    size(p, bar::kind::btn_loop, {control_w, control_h});
    size(p, bar::kind::btn_loop_faded, {control_w, control_h});
    for (std::string_view f : bar::kind::favourite_forms) size(p, f, {100, 100});
    for (std::string_view t : bar::kind::translation_forms) size(p, t, {160, 100});
    size(p, bar::kind::hadith_selection, {160, 100});
    size(p, menu::kind::btn_menu, {100, 100});

    add(p, screen::reader, bar::kind::base, 0, base_top);
    // Left to right after the loop pair (made when a hadith opens): play,
    // previous, next, stop, pause, as indices of bar::player_controls.
    constexpr std::size_t left_to_right[] = {0, 3, 4, 2, 1};
    for (int i = 0; i < 5; ++i)
        add(p, screen::reader, bar::player_controls[left_to_right[i]].placeholder, control_w * (i + 1), control_y);
    for (int i = 0; i < 5; ++i)
        add(p, screen::reader, bar::player_controls[left_to_right[i]].control, control_w * (i + 1), control_y);
    add(p, screen::reader, bar::kind::btn_favourite, 40, lower_row_y);
    add(p, screen::reader, bar::kind::eng_trans_decoy, 200, lower_row_y);
    add(p, screen::reader, bar::kind::hadith_selection, 380, lower_row_y);
    add(p, screen::reader, menu::kind::btn_menu, 580, lower_row_y);
    add(p, screen::reader, reader::kind::stopper, content::stopper_x, 0);
    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        size(p, content::list_button(n), {216, 60});
        const int column = (n - 1) / 14, row = (n - 1) % 14;
        add(p, screen::reader, content::list_button(n), 24 + 224 * column, 96 + 64 * row);
    }
    add(p, screen::reader, reader::kind::highlight, 0, -60);
    add(p, screen::reader, reader::kind::btn_controller, content::stopper_x, 0);
    add(p, screen::reader, reader::kind::favourite_selected, -32, -32);

    // The tour's pointer and captions; the loop caption, 94 px above its
    // control, ends above the bar.
    size(p, tour::kind::tool_tip_pointer, {60, 100});
    for (std::string_view c : tour::kind::captions) size(p, c, {340, 84});
}

// Pages and where each segment's words lie. An Arabic page in parts shares
// its segments out in order, as many on each part as the first holds (K / parts,
// rounded up), the last part taking what remains.
void describe_pages(DemoPack& p, const content::Catalogue& catalogue) {
    for (const HadithRecord& r : catalogue.all()) {
        const int parts = static_cast<int>(r.arabic_parts.size());
        const int part_h = parts == 1 ? one_part_page_h : multi_part_page_h;
        for (const std::string& part : r.arabic_parts) size(p, part, {screen_w, part_h});
        const int english_count = static_cast<int>(r.english_parts.size());
        for (const std::string& part : r.english_parts) {
            size(p, part, {screen_w, english_count == 1 ? one_part_page_h : english_part_h});
        }
        const int per_part = (r.segments + parts - 1) / parts;
        for (int k = 1; k <= r.segments; ++k) {
            const int part_index = (k - 1) / per_part;
            const int in_part = std::min(per_part, r.segments - per_part * part_index);
            const int block_h = (part_h - arabic_page_top - page_margin) / in_part;
            SegmentBlock s;
            s.segment_id = content::segment_id(r.number, k);
            s.part = r.arabic_parts[static_cast<std::size_t>(part_index)];
            s.top = arabic_page_top + block_h * ((k - 1) % per_part);
            s.height = block_h;
            p.segments.push_back(s);
            // The overlay image is drawn in its part's coordinates, down to the block's end.
            size(p, content::segment_overlay(s.segment_id), {screen_w, s.top + s.height});
        }
    }
}

// Intro and contact, each with the Menu button as a way back besides the back key.
void describe_intro_contact(DemoPack& p) {
    size(p, menu::kind::intro_pg1, {720, 1100});
    size(p, menu::kind::intro_pg2, {720, 430});
    add(p, screen::intro, menu::kind::intro_pg1, 0, 0);
    add(p, screen::intro, bar::kind::base, 0, base_top);
    add(p, screen::intro, menu::kind::btn_menu, 310, base_top + (screen_h - base_top - 100) / 2);
    size(p, menu::kind::contact_text, {720, 860});
    size(p, menu::kind::fb_icon, {160, 160});
    add(p, screen::contact, menu::kind::contact_text, 0, 60);
    add(p, screen::contact, menu::kind::fb_icon, 280, 960);
    add(p, screen::contact, menu::kind::btn_menu, 310, 1150);
}

}  // namespace

DemoPack describe_demo_pack(const content::Catalogue& catalogue) {
    DemoPack p;
    describe_menu(p);
    describe_reader(p);
    describe_pages(p, catalogue);
    describe_intro_contact(p);
    p.titles.assign(content::hadith_count + 1, "");
    for (const HadithRecord& r : catalogue.all()) p.titles[static_cast<std::size_t>(r.number)] = demo_title(r);
    return p;
}

content::ContentPack demo_pack_in_memory(const content::Catalogue& catalogue) {
    const DemoPack d = describe_demo_pack(catalogue);
    content::ContentPack pack;
    for (const auto& [name, size] : d.images) pack.set_image_size(name, size);
    for (const auto& [screen, layout] : d.layouts) pack.set_layout(screen, layout);
    for (int n = 1; n <= content::hadith_count; ++n) pack.set_title(n, d.titles[static_cast<std::size_t>(n)]);
    for (const auto& [overlay, part] : content::parse_overlay_parts(overlay_parts_text(d, catalogue)))
        pack.set_overlay_part(overlay, part);
    pack.set_edition_name(demo_edition_name);
    return pack;
}

std::string overlay_parts_text(const DemoPack& pack, const content::Catalogue& catalogue) {
    std::string out;
    for (const SegmentBlock& s : pack.segments) {
        if (!catalogue.is_multi_part_arabic(content::hadith_of_segment_id(s.segment_id))) continue;
        out += content::segment_overlay(s.segment_id) + " " + s.part + "\n";
    }
    return out;
}

}  // namespace tools
