#include "app/semantics.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "bar/bar.h"
#include "favourites/favourites.h"
#include "menu/intro_contact.h"
#include "menu/kinds.h"
#include "tour/tour.h"

namespace app {

namespace {

using content::Direction;
using scene::Element;

// A text page's heading takes this band at its top; its paragraphs share the
// rest by their length, so that touch exploration finds each about where it
// is drawn.
constexpr double heading_band = 80;

// The controls, each by the element kind that shows it: its label's key
// among the interface words (and a small line beneath it), whether it is a
// toggle and which way, and whether it is only a stand-in.
struct Control {
    std::string_view kind;
    std::string_view label;
    std::string_view note = {};
    enum class Toggle { none, on, off } toggle = Toggle::none;
    bool stand_in = false;
};
constexpr Control controls[] = {
    {bar::kind::btn_loop, "btn_loop", {}, Control::Toggle::on},
    {bar::kind::btn_loop_faded, "btn_loop_faded", {}, Control::Toggle::off},
    {bar::kind::btn_favourite, "btn_favourite", {}, Control::Toggle::off},
    {bar::kind::btn_favourite_1, "btn_favourite_1", {}, Control::Toggle::on},
    {bar::kind::eng_trans, "eng_trans", "eng_trans_note"},
    {bar::kind::arabic_trans, "arabic_trans", "arabic_trans_note"},
    {bar::kind::eng_trans_decoy, "eng_trans", "eng_trans_note", Control::Toggle::none, true},
    {bar::kind::hadith_selection, "hadith_selection"},
    {menu::kind::btn_menu, "btn_menu"},
    {menu::kind::btn_start, "btn_start"},
    {menu::kind::btn_favourites, "btn_favourites"},
    {menu::kind::btn_intro, "btn_intro"},
    {menu::kind::btn_contact, "btn_contact"},
    {menu::kind::btn_quit, "btn_quit"},
    {menu::kind::fb_icon, "fb_icon"},
};

bool translation_shown(const App& app) {
    const content::HadithRecord* record = app.catalogue().find(app.state().hadith);
    return record && !record->english_parts.empty() && app.scene().exists(record->english_parts.front());
}

// The segment whose overlay marks its words now, 0 for none.
int current_segment(const App& app) {
    const core::AppState& state = app.state();
    const int k = content::index_of_segment_id(state.playing);
    if (content::hadith_of_segment_id(state.playing) != state.hadith || k < 1) return 0;
    return app.scene().exists(content::segment_overlay(state.playing)) ? k : 0;
}

class Builder {
public:
    Builder(const App& app, std::uint64_t focused)
        : app_(app), scene_(app.scene()), state_(app.state()),
          words_(app.content().words().interface()), focused_(focused) {}

    SemanticTree build() {
        tree_.screen = screen_name(app_);
        tree_.language = words_.language;
        tree_.direction = words_.direction;
        const std::string& screen = tree_.screen;
        if (screen == "menu") add_menu_heading();
        if (screen == "favourites") add(Role::heading, 0, favourites::heading_text, heading_bounds());
        if (screen == "favourites" || screen == "list") add_list(screen == "list");
        if (screen == "hadith") add_hadith();
        if (screen == "intro") add_text_page("intro_title", "intro_", "intro_end", intro_bounds());
        if (screen == "contact") {
            const Element* text = scene_.find(menu::kind::contact_text);
            add_text_page("contact_title", "contact_", "", text ? bounds_of(*text) : Bounds{});
        }
        add_tip();
        add_controls();
        return std::move(tree_);
    }

private:
    const std::string& word(std::string_view key) const { return words_.text(std::string(key)); }

    static Bounds bounds_of(const Element& e) { return {e.x, e.y, static_cast<double>(e.width), static_cast<double>(e.height)}; }

    // Drawn now, within the screen.
    bool shown(const Element& e) const {
        return e.active() && e.visible && e.opacity > 0 && e.x < scene_.width() && e.x + e.width > 0 &&
               e.y < scene_.height() && e.y + e.height > 0;
    }

    SemanticNode& add(Role role, int depth, std::string name, Bounds bounds) {
        SemanticNode n;
        n.role = role;
        n.depth = depth;
        n.name = std::move(name);
        n.bounds = bounds;
        tree_.nodes.push_back(std::move(n));
        return tree_.nodes.back();
    }

    SemanticNode& add_button(int depth, std::string name, const Element& e, std::string_view activates) {
        SemanticNode& n = add(Role::button, depth, std::move(name), bounds_of(e));
        n.activates = std::string(activates);
        n.element = e.id();
        n.focused = focused_ != 0 && e.id() == focused_;
        return n;
    }

    Bounds heading_bounds() const { return {0, 0, static_cast<double>(scene_.width()), heading_band}; }

    void add_menu_heading() {
        const Element* title = scene_.find(menu::kind::menu_title);
        if (!title || !shown(*title)) return;
        Bounds b = bounds_of(*title);
        const Bounds top{b.x, b.y, b.w, b.h / 2}, bottom{b.x, b.y + b.h / 2, b.w, b.h / 2};
        if (!word("menu_title").empty()) add(Role::heading, 0, word("menu_title"), top);
        if (!word("menu_subtitle").empty()) add(Role::text, 0, word("menu_subtitle"), bottom);
    }

    // The hadith list, or the favourites screen's: every list button shown, in the hadith's order.
    void add_list(bool named_as_list) {
        std::vector<const Element*> buttons;
        for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
            const Element* b = scene_.find(content::list_button(n));
            if (b && shown(*b)) buttons.push_back(b);
        }
        if (buttons.empty()) return;
        Bounds all = bounds_of(*buttons.front());
        for (const Element* b : buttons) all = united(all, bounds_of(*b));
        add(Role::list, 0, named_as_list ? word("hadith_selection") : favourites::heading_text, all);
        for (const Element* b : buttons) {
            add(Role::list_item, 1, "", bounds_of(*b));
            const int n = content::hadith_of_list_button(b->kind());
            add_button(2, content::one_line_title(app_.content().title(n)), *b, b->kind());
        }
    }

    static Bounds united(const Bounds& a, const Bounds& b) {
        const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const double x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // A page of text: its heading, then its paragraphs, sharing `b` by their length.
    void add_page(const std::string& language, Direction direction, const std::string& heading,
                  const std::vector<const std::string*>& paragraphs, Bounds b, int current) {
        // The whole page, as its parts are stacked, partly off the screen
        // when long or sliding: its paragraphs keep their places within it
        // while it moves, so that a moving page changes one node's place.
        SemanticNode& page = add(Role::page, 0, "", b);
        page.language = language;
        page.direction = direction;
        if (!heading.empty()) add(Role::heading, 1, heading, {b.x, b.y, b.w, std::min(heading_band, b.h)});
        double length = 0;
        for (const std::string* p : paragraphs) length += static_cast<double>(p->size()) + 1;
        double y = b.y + std::min(heading_band, b.h);
        const double room = std::max(0.0, b.y + b.h - y);
        for (std::size_t k = 0; k < paragraphs.size(); ++k) {
            const double h = room * (static_cast<double>(paragraphs[k]->size()) + 1) / length;
            add(Role::text, 1, *paragraphs[k], {b.x, y, b.w, h}).current = static_cast<int>(k) + 1 == current;
            y += h;
        }
    }

    // Within the screen.
    Bounds clipped(const Bounds& b) const {
        const double x0 = std::max(0.0, b.x), y0 = std::max(0.0, b.y);
        const double x1 = std::min<double>(scene_.width(), b.x + b.w);
        const double y1 = std::min<double>(scene_.height(), b.y + b.h);
        return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    }

    // The hadith's page in the language shown: its parts stacked, its segment marked while it plays or loops.
    void add_hadith() {
        const int n = state_.hadith;
        const content::HadithRecord* record = app_.catalogue().find(n);
        if (!record) return;
        const bool translation = translation_shown(app_);
        const std::vector<std::string>& parts = translation ? record->english_parts : record->arabic_parts;
        Bounds b;
        bool any = false;
        for (const std::string& part : parts) {
            const Element* e = scene_.find(part);
            if (!e) continue;
            b = any ? united(b, bounds_of(*e)) : bounds_of(*e);
            any = true;
        }
        const content::HadithWords* words = app_.content().hadith_words(n);
        if (!any || !words) return;
        const content::PageWords& page = translation ? words->translation : words->arabic;
        std::vector<const std::string*> paragraphs;
        for (const std::string& p : page.paragraphs) paragraphs.push_back(&p);
        const int segment = translation ? 0 : current_segment(app_);
        add_page(page.language, page.direction, page.heading, paragraphs, b, segment);
    }

    // A text of the interface words in paragraphs (intro_1, intro_2 ... in
    // their numbers' order, then `end`), under its title.
    void add_text_page(std::string_view title, const std::string& prefix, std::string_view end, Bounds b) {
        std::vector<std::pair<int, const std::string*>> numbered;
        for (const auto& [key, text] : words_.texts) {
            if (key.rfind(prefix, 0) != 0 || key.size() == prefix.size() ||
                key.find_first_not_of("0123456789", prefix.size()) != std::string::npos || key.size() > prefix.size() + 4)
                continue;
            numbered.emplace_back(std::stoi(key.substr(prefix.size())), &text);
        }
        std::sort(numbered.begin(), numbered.end());
        std::vector<const std::string*> paragraphs;
        for (const auto& [k, text] : numbered) paragraphs.push_back(text);
        if (!end.empty() && !word(end).empty()) paragraphs.push_back(&word(end));
        if (paragraphs.empty() && word(title).empty()) return;
        add_page(words_.language, words_.direction, word(title), paragraphs, b, 0);
    }

    Bounds intro_bounds() const {
        Bounds b;
        bool any = false;
        for (std::string_view kind : {menu::kind::intro_pg1, menu::kind::intro_pg2}) {
            const Element* e = scene_.find(kind);
            if (!e) continue;
            b = any ? united(b, bounds_of(*e)) : bounds_of(*e);
            any = true;
        }
        return b;
    }

    // The tour's tip shown, as a dialog: its title, its text, and the way on
    // (a tap on the tip, as any release moves the tour on).
    void add_tip() {
        for (std::string_view caption : tour::kind::captions) {
            const Element* e = scene_.find(caption);
            if (!e || !e->visible) continue;
            const std::string key(caption);
            add(Role::dialog, 0, word(key + "_title"), clipped(bounds_of(*e)));
            add(Role::text, 1, word(key), bounds_of(*e));
            add_button(1, word("spoken_next_tip"), *e, caption);
            return;
        }
    }

    // Every control shown, row by row from the top, left to right: the bar's
    // player controls (their greyed placeholders unavailable), the others.
    void add_controls() {
        std::vector<SemanticNode> found;
        auto take = [&](const Element& e, std::string_view label, std::string_view activates) -> SemanticNode& {
            SemanticNode n;
            n.role = Role::button;
            n.name = word(label);
            n.bounds = bounds_of(e);
            n.activates = std::string(activates);
            n.element = e.id();
            n.focused = focused_ != 0 && e.id() == focused_;
            found.push_back(std::move(n));
            return found.back();
        };
        // One pass over the elements: a player control shown, or any other
        // control; then the placeholder of each player control not shown.
        std::array<bool, bar::player_controls.size()> control_shown{}, placeholder_taken{};
        scene_.for_each_element([&](const Element& e) {
            if (!shown(e)) return;
            for (std::size_t i = 0; i < bar::player_controls.size(); ++i) {
                if (e.kind() != bar::player_controls[i].control || control_shown[i]) continue;
                take(e, bar::player_controls[i].control, bar::player_controls[i].control);
                control_shown[i] = true;
                return;
            }
            for (const Control& c : controls) {
                if (e.kind() != c.kind) continue;
                SemanticNode& n = take(e, c.label, c.kind);
                if (!c.note.empty() && !word(c.note).empty()) n.name += (n.name.empty() ? "" : " ") + word(c.note);
                n.toggle = c.toggle != Control::Toggle::none;
                n.pressed = c.toggle == Control::Toggle::on;
                n.unavailable = c.stand_in;
                return;
            }
        });
        scene_.for_each_element([&](const Element& e) {
            for (std::size_t i = 0; i < bar::player_controls.size(); ++i) {
                const bar::PlayerControl& p = bar::player_controls[i];
                if (e.kind() != p.placeholder || control_shown[i] || placeholder_taken[i]) continue;
                // The first active one of its kind, as a tap would find it.
                if (!e.active()) return;
                placeholder_taken[i] = true;
                if (shown(e)) take(e, p.control, p.control).unavailable = true;
                return;
            }
        });
        std::stable_sort(found.begin(), found.end(), [](const SemanticNode& a, const SemanticNode& b) {
            return std::tie(a.bounds.y, a.bounds.x) < std::tie(b.bounds.y, b.bounds.x);
        });
        for (SemanticNode& n : found) tree_.nodes.push_back(std::move(n));
    }

    const App& app_;
    const scene::Scene& scene_;
    const core::AppState& state_;
    const content::InterfaceWords& words_;
    std::uint64_t focused_;
    SemanticTree tree_;
};

std::string filled(std::string text, std::string_view key, int value) {
    const std::string k = "{" + std::string(key) + "}";
    for (std::size_t at = text.find(k); at != std::string::npos; at = text.find(k, at)) {
        const std::string v = std::to_string(value);
        text.replace(at, k.size(), v);
        at += v.size();
    }
    return text;
}

}  // namespace

// The screen: the menu (or the favourites screen built over it), the list or
// a hadith's page on the reader, the intro, the contact screen.
std::string screen_name(const App& app) {
    const scene::Scene& scene = app.scene();
    const std::string& screen = scene.screen();
    if (screen == content::screen::menu) return scene.exists(favourites::kind::favourites) ? "favourites" : "menu";
    if (screen != content::screen::reader) return screen;
    const content::HadithRecord* record = app.catalogue().find(app.state().hadith);
    if (!record) return "list";
    for (const std::vector<std::string>* parts : {&record->arabic_parts, &record->english_parts}) {
        if (!parts->empty() && scene.exists(parts->front())) return "hadith";
    }
    return "list";
}

const char* role_name(Role role) {
    switch (role) {
    case Role::heading: return "heading";
    case Role::text: return "text";
    case Role::button: return "button";
    case Role::list: return "list";
    case Role::list_item: return "listitem";
    case Role::page: return "page";
    case Role::dialog: return "dialog";
    }
    return "text";
}

namespace {

// Every field of a node that is told but its place (its scene element is
// not told: the app's keyboard focus follows that).
auto told_but_place(const SemanticNode& n) {
    return std::tie(n.role, n.depth, n.name, n.language, n.direction, n.toggle, n.pressed, n.unavailable, n.current,
                    n.focused, n.activates);
}

bool told_alike(const SemanticNode& a, const SemanticNode& b) {
    return a.bounds == b.bounds && told_but_place(a) == told_but_place(b);
}

// The same as a platform is told them (a screen come again has new scene elements).
bool told_alike(const SemanticTree& a, const SemanticTree& b) {
    return a.screen == b.screen && a.language == b.language && a.direction == b.direction &&
           std::equal(a.nodes.begin(), a.nodes.end(), b.nodes.begin(), b.nodes.end(),
                      [](const SemanticNode& x, const SemanticNode& y) { return told_alike(x, y); });
}

}  // namespace

bool SemanticNode::operator==(const SemanticNode& o) const { return told_alike(*this, o) && element == o.element; }

SemanticTree semantic_tree(const App& app, std::uint64_t focused) { return Builder(app, focused).build(); }

namespace {

// A node as the layer reads it, `place` its bounds within its parent's.
nlohmann::json node_json(const SemanticNode& n, const Bounds& place) {
    nlohmann::json j = {{"role", role_name(n.role)}, {"depth", n.depth}, {"name", n.name},
                        {"x", place.x},              {"y", place.y},       {"w", place.w},
                        {"h", place.h}};
    if (!n.language.empty()) {
        j["language"] = n.language;
        j["direction"] = content::direction_name(n.direction);
    }
    if (n.toggle) j["pressed"] = n.pressed;
    if (n.unavailable) j["unavailable"] = true;
    if (n.current) j["current"] = true;
    if (n.focused) j["focused"] = true;
    if (!n.activates.empty()) j["activates"] = n.activates;
    return j;
}

// What differs between a node as it was and as it is (with their places
// within their parents'), by its field's name in node_json (a state that
// ends as false), with the index named `at`.
nlohmann::json changed_fields(const SemanticNode& was, const Bounds& was_place, const SemanticNode& is,
                              const Bounds& is_place, const char* at, std::size_t index) {
    nlohmann::json j = {{at, index}};
    if (was.name != is.name) j["name"] = is.name;
    if (!(was_place == is_place)) {
        j["x"] = is_place.x;
        j["y"] = is_place.y;
        j["w"] = is_place.w;
        j["h"] = is_place.h;
    }
    if (was.language != is.language || was.direction != is.direction) {
        j["language"] = is.language;
        j["direction"] = content::direction_name(is.direction);
    }
    // A control become a toggle, or no longer one (its kind changed in place).
    if (was.toggle != is.toggle || was.pressed != is.pressed) j["pressed"] = is.toggle ? nlohmann::json(is.pressed) : nlohmann::json();
    if (was.unavailable != is.unavailable) j["unavailable"] = is.unavailable;
    if (was.current != is.current) j["current"] = is.current;
    if (was.focused != is.focused) j["focused"] = is.focused;
    if (was.activates != is.activates) j["activates"] = is.activates;
    return j;
}

// The same roles in the same places of the tree, whatever their names,
// states, bounds and the kinds they activate (a toggle's kind changes in place).
bool same_shape(const SemanticTree& a, const SemanticTree& b) {
    if (a.nodes.size() != b.nodes.size() || a.screen != b.screen) return false;
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        const SemanticNode &x = a.nodes[i], &y = b.nodes[i];
        if (x.role != y.role || x.depth != y.depth) return false;
    }
    return true;
}

// The index of each node's parent, -1 at the top.
std::vector<int> parents(const SemanticTree& tree) {
    std::vector<int> out, open;
    for (const SemanticNode& n : tree.nodes) {
        open.resize(static_cast<std::size_t>(n.depth));
        out.push_back(open.empty() ? -1 : open.back());
        open.push_back(static_cast<int>(out.size()) - 1);
    }
    return out;
}

// Each node's bounds within its parent's (the screen's, at the top): a node
// that moves with its parent keeps its place, and only the parent's is told.
std::vector<Bounds> places(const SemanticTree& tree) {
    const std::vector<int> parent = parents(tree);
    std::vector<Bounds> out;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        Bounds b = tree.nodes[i].bounds;
        if (parent[i] >= 0) {
            const Bounds& p = tree.nodes[static_cast<std::size_t>(parent[i])].bounds;
            b.x -= p.x;
            b.y -= p.y;
        }
        out.push_back(b);
    }
    return out;
}

// For each node of `now`, the node of `was` it continues (-1 for none), so
// that a platform keeps that one's element and changes what differs: under
// the node its parent continues, the next of its role that activates the
// same kind (a control that comes or goes moves no other), then, for those
// left, the next of its role (a control whose kind changed).
std::vector<int> continued(const SemanticTree& was, const SemanticTree& now) {
    const std::vector<int> was_parent = parents(was), now_parent = parents(now);
    using Same = std::tuple<int, Role, std::string_view>;
    std::map<Same, std::deque<int>> same_kind;
    std::map<std::pair<int, Role>, std::deque<int>> same_role;
    for (std::size_t i = 0; i < was.nodes.size(); ++i) {
        const SemanticNode& n = was.nodes[i];
        same_kind[{was_parent[i], n.role, n.activates}].push_back(static_cast<int>(i));
        same_role[{was_parent[i], n.role}].push_back(static_cast<int>(i));
    }
    std::vector<bool> taken(was.nodes.size(), false);
    auto take = [&](auto& free, const auto& key) {
        const auto it = free.find(key);
        if (it == free.end()) return -1;
        std::deque<int>& q = it->second;
        while (!q.empty() && taken[static_cast<std::size_t>(q.front())]) q.pop_front();
        if (q.empty()) return -1;
        const int k = q.front();
        q.pop_front();
        taken[static_cast<std::size_t>(k)] = true;
        return k;
    };
    std::vector<int> out(now.nodes.size(), -1);
    for (const bool any_kind : {false, true}) {
        for (std::size_t i = 0; i < now.nodes.size(); ++i) {
            const int p = now_parent[i];
            const int under = p < 0 ? -1 : out[static_cast<std::size_t>(p)];
            if (out[i] >= 0 || (p >= 0 && under < 0)) continue;
            const SemanticNode& n = now.nodes[i];
            out[i] = take(same_kind, Same{under, n.role, n.activates});
            if (out[i] < 0 && any_kind) out[i] = take(same_role, std::pair{under, n.role});
        }
    }
    return out;
}

// The same tree but for the places of some of its nodes.
bool differs_in_places_only(const SemanticTree& a, const SemanticTree& b) {
    if (!same_shape(a, b) || a.language != b.language || a.direction != b.direction) return false;
    for (std::size_t i = 0; i < a.nodes.size(); ++i) {
        if (told_but_place(a.nodes[i]) != told_but_place(b.nodes[i])) return false;
    }
    return true;
}

}  // namespace

std::string semantic_json(const SemanticTree& tree, std::uint64_t version, const SemanticTree* before) {
    using json = nlohmann::json;
    json out = {{"version", version},
                {"screen", tree.screen},
                {"language", tree.language},
                {"direction", content::direction_name(tree.direction)}};
    const std::vector<Bounds> place = places(tree);
    const std::vector<Bounds> place_before = before ? places(*before) : std::vector<Bounds>();
    if (before && same_shape(*before, tree)) {
        json changed = json::array();
        for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
            if (told_but_place(tree.nodes[i]) != told_but_place(before->nodes[i]) || !(place[i] == place_before[i]))
                changed.push_back(changed_fields(before->nodes[i], place_before[i], tree.nodes[i], place[i], "index", i));
        }
        out["changed"] = std::move(changed);
    } else {
        // A node that continues one of the tree before is told as what changed of it.
        const std::vector<int> was = before && before->screen == tree.screen ? continued(*before, tree)
                                                                             : std::vector<int>(tree.nodes.size(), -1);
        json nodes = json::array();
        for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
            const auto k = static_cast<std::size_t>(was[i]);
            nodes.push_back(was[i] < 0 ? node_json(tree.nodes[i], place[i])
                                       : changed_fields(before->nodes[k], place_before[k], tree.nodes[i], place[i], "was", k));
        }
        out["nodes"] = std::move(nodes);
    }
    // Text that is not UTF-8 has been refused with its file; replaced, never thrown on.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool SpokenState::operator==(const SpokenState& o) const {
    return std::tie(screen, hadith, translation, play, segment, favourite, loop, tip) ==
           std::tie(o.screen, o.hadith, o.translation, o.play, o.segment, o.favourite, o.loop, o.tip);
}

SpokenState spoken_state(const App& app) {
    const core::AppState& state = app.state();
    const scene::Scene& scene = app.scene();
    SpokenState s;
    s.screen = screen_name(app);
    s.loop = state.loop;
    if (s.screen == "hadith") {
        s.hadith = state.hadith;
        s.translation = translation_shown(app);
        s.favourite = state.favourite(state.hadith);
    }
    s.segment = current_segment(app);
    if (state.audio_playing) {
        s.play = s.segment ? SpokenState::Play::segment : SpokenState::Play::reciting;
    } else if (state.paused) {
        s.play = SpokenState::Play::paused;
    }
    for (std::string_view caption : tour::kind::captions) {
        if (scene.exists(caption)) s.tip = std::string(caption);
    }
    return s;
}

std::string spoken_change(const SpokenState& before, const SpokenState& now, const App& app) {
    const content::InterfaceWords& words = app.content().words().interface();
    auto word = [&](const std::string& key) -> const std::string& { return words.text(key); };
    std::vector<std::string> said;
    if (now.screen != before.screen || now.hadith != before.hadith) {
        static const std::pair<const char*, const char*> headings[] = {
            {"menu", "menu_title"}, {"list", "hadith_selection"}, {"intro", "intro_title"}, {"contact", "contact_title"}};
        if (now.screen == "hadith") said.push_back(content::one_line_title(app.content().title(now.hadith)));
        if (now.screen == "favourites") said.emplace_back(favourites::heading_text);
        for (const auto& [screen, key] : headings) {
            if (now.screen == screen) said.push_back(word(key));
        }
    } else if (now.translation != before.translation) {
        said.push_back(word(now.translation ? "eng_trans" : "arabic_trans"));
    }
    if (now.play != before.play || now.segment != before.segment) {
        using Play = SpokenState::Play;
        const content::HadithRecord* record = app.catalogue().find(app.state().hadith);
        switch (now.play) {
        case Play::reciting:
            said.push_back(filled(word("spoken_reciting"), "n", app.state().hadith));
            break;
        case Play::segment:
            said.push_back(filled(filled(word("spoken_segment"), "k", now.segment), "segments", record ? record->segments : 0));
            break;
        case Play::paused:
            said.push_back(word("spoken_paused"));
            break;
        case Play::none:
            said.push_back(word("spoken_stopped"));
            break;
        }
    }
    if (now.screen == before.screen && now.hadith == before.hadith && now.hadith != 0 && now.favourite != before.favourite)
        said.push_back(word(now.favourite ? "spoken_favourite" : "spoken_not_favourite"));
    if (now.loop != before.loop) said.push_back(word(now.loop ? "btn_loop" : "btn_loop_faded"));
    if (now.tip != before.tip && !now.tip.empty()) said.push_back(word(now.tip + "_title") + ": " + word(now.tip));
    std::string out;
    for (const std::string& s : said) {
        if (s.empty()) continue;
        out += (out.empty() ? "" : ". ") + s;
    }
    return out;
}

bool Semantics::update(const App& app, std::uint64_t focused) {
    const SpokenState now = spoken_state(app);
    if (started_ && !(now == spoken_)) {
        const std::string said = spoken_change(spoken_, now, app);
        if (!said.empty()) message_ += (message_.empty() ? "" : ". ") + said;
    }
    spoken_ = now;
    started_ = true;
    SemanticTree tree = semantic_tree(app, focused);
    const SemanticTree& told = this->tree();
    if (version_ > 0 && told_alike(tree, told)) {
        held_.reset();
        return false;
    }
    // Nodes that moved and nothing else: held back while they still move
    // (the app not still, and their places not those of the step before),
    // so that a slide tells its places once, where it ends.
    if (version_ > 0 && !app.still() && !(held_ && told_alike(*held_, tree)) && differs_in_places_only(told, tree)) {
        held_ = std::move(tree);
        return false;
    }
    held_.reset();
    const auto kept = std::find_if(screens_.begin(), screens_.end(),
                                   [&](const SemanticTree& t) { return t.screen == tree.screen; });
    before_ = kept != screens_.end() ? std::move(*kept) : SemanticTree{};
    if (kept != screens_.end()) screens_.erase(kept);
    screens_.push_back(std::move(tree));
    if (screens_.size() > kept_screens) screens_.erase(screens_.begin());
    ++version_;
    return true;
}

const SemanticTree& Semantics::tree() const {
    static const SemanticTree none;
    return screens_.empty() ? none : screens_.back();
}

std::string Semantics::take_message() {
    std::string m;
    m.swap(message_);
    return m;
}

}  // namespace app
