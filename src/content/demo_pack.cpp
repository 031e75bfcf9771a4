#include "content/demo_pack.h"

#include <string>

namespace content {

namespace {

constexpr int screen_w = 720;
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

void add(DemoPack& p, const std::string& screen, const std::string& kind, double x, double y) {
    p.layouts[screen].entries.push_back({kind, x, y});
}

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

}  // namespace

DemoPack describe_demo_pack(const Catalogue& catalogue) {
    DemoPack p;
    auto& img = p.images;

    // Menu.
    img["menu_title"] = {720, 200};
    for (const char* b : {"btn_start", "btn_favourites", "btn_intro", "btn_contact", "btn_quit"}) img[b] = {400, 110};
    img["highlight"] = {216, 60};
    add(p, "menu", "menu_title", 0, 80);
    // Quit stays on the favourites screen, so it keeps clear of the grid
    // (rows end at y = 988) and of that screen's Menu button (from y = 1156).
    int y = 300;
    for (const char* b : {"btn_start", "btn_favourites", "btn_intro", "btn_contact", "btn_quit"}) {
        add(p, "menu", b, 160, y);
        y += 177;
    }
    // The selection bar waits above the top edge, covering no menu button.
    add(p, "menu", "highlight", 0, -60);

    // Reader: the bar, placeholders beneath their controls, the list, the bar's helpers.
    img["base"] = {screen_w, 1280 - base_top};
    img["stopper"] = {32, 1280};
    const char* controls[] = {"btn_play_all", "btn_play_previous", "btn_play_next", "stop", "pause"};
    const char* faded[] = {"btn_play_faded", "btn_play_previous_faded", "btn_play_next_faded", "stop_faded",
                           "pause_faded"};
    for (const char* c : controls) img[c] = {control_w, control_h};
    for (const char* c : faded) img[c] = {control_w, control_h};
    img["btn_loop"] = {control_w, control_h};
    img["btn_loop_faded"] = {control_w, control_h};
    img["btn_favourite"] = {100, 100};
    img["btn_favourite_1"] = {100, 100};
    for (const char* t : {"eng_trans", "arabic_trans", "eng_trans_decoy"}) img[t] = {160, 100};
    img["hadith_selection"] = {160, 100};
    img["btn_menu"] = {100, 100};

    add(p, "reader", "base", 0, base_top);
    for (int i = 0; i < 5; ++i) add(p, "reader", faded[i], control_w * (i + 1), control_y);
    for (int i = 0; i < 5; ++i) add(p, "reader", controls[i], control_w * (i + 1), control_y);
    add(p, "reader", "btn_favourite", 40, lower_row_y);
    add(p, "reader", "eng_trans_decoy", 200, lower_row_y);
    add(p, "reader", "hadith_selection", 380, lower_row_y);
    add(p, "reader", "btn_menu", 580, lower_row_y);
    add(p, "reader", "stopper", -32, 0);
    for (int n = 1; n <= hadith_count; ++n) {
        img[list_button(n)] = {216, 60};
        const int column = (n - 1) / 14, row = (n - 1) % 14;
        add(p, "reader", list_button(n), 24 + 224 * column, 96 + 64 * row);
    }
    add(p, "reader", "highlight", 0, -60);
    add(p, "reader", "btn_controller", -32, 0);
    add(p, "reader", "favourite_selected", -32, -32);

    // The tour's pointer and captions.
    img["tool_tip_pointer"] = {60, 100};
    for (const char* c : {"tool_tip_loop", "tool_tip_play", "tool_tip_previous", "tool_tip_next", "tool_tip_stop",
                          "tool_tip_pause"})
        img[c] = {340, 84};  // the loop caption, 94 px above its control, ends above the bar

    // Pages and where each segment's words lie. A multi-part Arabic page holds
    // its first seven segments on the first part and the rest on the second.
    for (const HadithRecord& r : catalogue.all()) {
        const int parts = static_cast<int>(r.arabic_parts.size());
        const int part_h = parts == 1 ? one_part_page_h : multi_part_page_h;
        for (const std::string& part : r.arabic_parts) img[part] = {screen_w, part_h};
        // The translation holds one paragraph per segment, shared out evenly over its parts.
        const int english_count = static_cast<int>(r.english_parts.size());
        for (int e = 0; e < english_count; ++e) {
            const std::string& part = r.english_parts[static_cast<std::size_t>(e)];
            img[part] = {screen_w, english_count == 1 ? one_part_page_h : english_part_h};
            p.english_paragraphs[part] = r.segments * (e + 1) / english_count - r.segments * e / english_count;
        }
        const int per_part = parts == 1 ? r.segments : 7;
        for (int k = 1; k <= r.segments; ++k) {
            const int part_index = (k - 1) / per_part;
            const int in_part = parts == 1 ? r.segments : (part_index == 0 ? 7 : r.segments - 7);
            const int block_h = (part_h - arabic_page_top - page_margin) / in_part;
            SegmentBlock s;
            s.segment_id = r.number * 100 + k;
            s.part = r.arabic_parts[static_cast<std::size_t>(part_index)];
            s.top = arabic_page_top + block_h * ((k - 1) % per_part);
            s.height = block_h;
            p.segments.push_back(s);
            // The overlay image is drawn in its part's coordinates, down to the block's end.
            img[segment_overlay(s.segment_id)] = {screen_w, s.top + s.height};
        }
    }

    // Intro and contact, each with the Menu button as a way back besides the back key.
    img["intro_pg1"] = {720, 1100};
    img["intro_pg2"] = {720, 430};
    add(p, "intro", "intro_pg1", 0, 0);
    add(p, "intro", "base", 0, base_top);
    add(p, "intro", "btn_menu", 310, base_top + (1280 - base_top - 100) / 2);
    img["contact_text"] = {720, 860};
    img["fb_icon"] = {160, 160};
    add(p, "contact", "contact_text", 0, 60);
    add(p, "contact", "fb_icon", 280, 960);
    add(p, "contact", "btn_menu", 310, 1150);

    p.titles.assign(hadith_count + 1, "");
    for (const HadithRecord& r : catalogue.all()) p.titles[static_cast<std::size_t>(r.number)] = demo_title(r);
    return p;
}

ContentPack demo_pack_in_memory(const Catalogue& catalogue) {
    const DemoPack d = describe_demo_pack(catalogue);
    ContentPack pack;
    for (const auto& [name, size] : d.images) pack.set_image_size(name, size);
    for (const auto& [screen, layout] : d.layouts) pack.set_layout(screen, layout);
    for (int n = 1; n <= hadith_count; ++n) pack.set_title(n, d.titles[static_cast<std::size_t>(n)]);
    for (const auto& [overlay, part] : parse_overlay_parts(overlay_parts_text(d, catalogue)))
        pack.set_overlay_part(overlay, part);
    return pack;
}

std::string overlay_parts_text(const DemoPack& pack, const Catalogue& catalogue) {
    std::string out;
    for (const SegmentBlock& s : pack.segments) {
        if (!catalogue.is_multi_part_arabic(s.segment_id / 100)) continue;
        out += segment_overlay(s.segment_id) + " " + s.part + "\n";
    }
    return out;
}

}  // namespace content
