/*
 * Turns the app's semantic tree into the flat table of objects that AT-SPI clients see, and tells
 * the difference between two trees as events. The root stands at index 0, the window at 1, and the
 * tree's nodes follow in order; parents and children are indexes into that table, while clients
 * are given ids that last from one update to the next. The window's place is stored separately and
 * turns the nodes' bounds into window or screen pixels when asked. The text functions at the end
 * need no table: they split UTF-8 into characters and count offsets in those, not in bytes.
 */
#include "app/atspi_objects.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "app/keyboard_focus.h"
#include "content/rules.h"

namespace app::atspi {

namespace {

struct RoleName {
    Role role;
    const char* name;
};
// These names also go into the keys by which update() recognises a node, so each role needs a name
// of its own.
constexpr RoleName role_names[] = {
    {Role::dialog, "dialog"},         {Role::frame, "frame"},
    {Role::list, "list"},             {Role::list_item, "list item"},
    {Role::push_button, "push button"}, {Role::toggle_button, "toggle button"},
    {Role::paragraph, "paragraph"},   {Role::application, "application"},
    {Role::heading, "heading"},       {Role::article, "article"},
};

// Every state an object may take, in the order their changes are told.
struct StateName {
    State state;
    const char* name;
};
// update() walks this table to compare states: one missing here would change without an event, and
// state_name would call it invalid.
constexpr StateName state_names[] = {
    {State::active, "active"},       {State::checked, "checked"},     {State::defunct, "defunct"},
    {State::enabled, "enabled"},     {State::focusable, "focusable"}, {State::focused, "focused"},
    {State::multi_line, "multi-line"}, {State::pressed, "pressed"},   {State::resizable, "resizable"},
    {State::sensitive, "sensitive"}, {State::showing, "showing"},     {State::visible, "visible"},
    {State::checkable, "checkable"},
};

// A plain Role in this namespace is the accessibility role; the semantic tree's own is written
// app::Role. A toggle differs from a button in role, so a button that becomes a toggle also gets a
// new key and id in update().
Role role_of(const SemanticNode& n) {
    switch (n.role) {
    case app::Role::heading: return Role::heading;
    case app::Role::text: return Role::paragraph;
    case app::Role::button: return n.toggle ? Role::toggle_button : Role::push_button;
    case app::Role::list: return Role::list;
    case app::Role::list_item: return Role::list_item;
    case app::Role::page: return Role::article;
    case app::Role::dialog: return Role::dialog;
    }
    return Role::paragraph;
}

States states_of(const SemanticNode& n, Role role, int screen_w, int screen_h) {
    States s = bit(State::visible);
    const Bounds& b = n.bounds;
    // Showing needs a real overlap with the screen; touching its edge is not enough. A node at x
    // -50 that is 50 wide ends at 0 and does not show.
    if (b.w > 0 && b.h > 0 && b.x < screen_w && b.x + b.w > 0 && b.y < screen_h && b.y + b.h > 0) s |= bit(State::showing);
    if (!n.unavailable) s |= bit(State::enabled) | bit(State::sensitive);
    if (focusable(n)) s |= bit(State::focusable);
    if (n.focused) s |= bit(State::focused);
    if (n.toggle) s |= bit(State::checkable);
    // A toggle that is on carries both states, so switching it gives two state events.
    if (n.toggle && n.pressed) s |= bit(State::checked) | bit(State::pressed);
    if (role == Role::paragraph) s |= bit(State::multi_line);
    return s;
}

// Only active depends on the place, which is why place() has no other state change to tell.
States window_states(const WindowPlace& place) {
    States s = bit(State::enabled) | bit(State::sensitive) | bit(State::showing) | bit(State::visible) |
               bit(State::resizable);
    if (place.active) s |= bit(State::active);
    return s;
}

// What a node mirrors, for its key: a toggle its place (its two faces are
// two elements there, or one that changes kind), any other control its
// element, any other node its text, else what its first child mirrors (a
// list item its button, a page its heading).
std::string ident(const SemanticTree& tree, std::size_t i) {
    // The leading letter keeps the sources apart: element 12 gives "e12", while a text reading
    // "12" gives "n12".
    const SemanticNode& n = tree.nodes[i];
    if (n.toggle) return "p" + std::to_string(n.bounds.x) + "," + std::to_string(n.bounds.y);
    if (n.element != 0) return "e" + std::to_string(n.element);
    if (!n.name.empty()) return "n" + n.name;
    // The nodes stand in depth-first order, so a first child is the very next node, one level
    // deeper. The recursion goes down first children until one has something to offer.
    if (i + 1 < tree.nodes.size() && tree.nodes[i + 1].depth == n.depth + 1) return ident(tree, i + 1);
    return "";
}

// Each node's parent among the nodes, -1 at the top.
std::vector<int> parents(const SemanticTree& tree) {
    // open holds the chain of nodes from the top down to the latest one. For the depths 0, 1, 1, 2
    // the parents come out as -1, 0, 0, 2: the third node first drops the second from the chain,
    // and the fourth then finds the third at its end.
    std::vector<int> out, open;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const int depth = tree.nodes[i].depth;
        while (static_cast<int>(open.size()) > depth) open.pop_back();
        out.push_back(open.empty() ? -1 : open.back());
        open.resize(static_cast<std::size_t>(depth));
        open.push_back(static_cast<int>(i));
    }
    return out;
}

// Indexes hold only within their own table and shift between updates, so two lists of children can
// be compared only by id.
std::vector<std::uint64_t> child_ids(const std::vector<Object>& objects, const Object& o) {
    std::vector<std::uint64_t> out;
    for (int c : o.children) out.push_back(objects[static_cast<std::size_t>(c)].id);
    return out;
}

}  // namespace

const char* role_name(Role role) {
    for (const RoleName& r : role_names) {
        if (r.role == role) return r.name;
    }
    return "unknown";
}

const char* state_name(State state) {
    for (const StateName& s : state_names) {
        if (s.state == state) return s.name;
    }
    return "invalid";
}

Event Event::child_change(Type type, std::uint64_t parent, int index, std::uint64_t child) {
    Event e = of(type, parent);
    e.index = index;
    e.child = child;
    return e;
}

Event Event::state_change(std::uint64_t object, State state, bool on) {
    Event e = of(Type::state_changed, object);
    e.state = state;
    e.on = on;
    return e;
}

Event Event::name_change(std::uint64_t object, std::string name) {
    Event e = of(Type::name_changed, object);
    e.text = std::move(name);
    return e;
}

// The window carries the announcement, as an object that stays through every update.
Event Event::announcement(std::string words) {
    Event e = of(Type::announcement, window_id);
    e.text = std::move(words);
    return e;
}

Objects::Objects(std::string app_name) {
    Object root;
    root.id = root_id;
    root.role = Role::application;
    root.name = app_name;
    root.bounds = {0, 0, static_cast<double>(content::screen_width), static_cast<double>(content::screen_height)};
    Object window = root;
    window.id = window_id;
    window.role = Role::frame;
    window.parent = 0;
    window.states = window_states(place_);
    // The window was copied from the root before this line, so it starts without children. The 1
    // is the window's index in objects_, not its id.
    root.children.push_back(1);
    objects_ = {root, window};
    index_of_ = {{root_id, 0}, {window_id, 1}};
}

// The pointer leads into objects_, which update() replaces, so it must not be kept across that
// call. An unknown id gives null.
const Object* Objects::find(std::uint64_t id) const {
    const auto it = index_of_.find(id);
    return it == index_of_.end() ? nullptr : &objects_[static_cast<std::size_t>(it->second)];
}

// Builds the new table beside the old one, gives each node the id it had if its key is known, then
// compares the objects found in both. The events describe the way from the old table to the new,
// so they should be sent in the order returned.
std::vector<Event> Objects::update(const SemanticTree& tree) {
    std::vector<Object> before = std::move(objects_);
    const std::unordered_map<std::uint64_t, int> index_before = std::move(index_of_);

    // The root and the window stay; the nodes follow them, in the tree's order.
    objects_ = {before[0], before[1]};
    // The two kept objects still hold their old children, whose indexes belong to the old table;
    // the loop over the nodes fills the lists again.
    for (Object& o : objects_) {
        o.children.clear();
        o.locale = tree.language;
        o.direction = tree.direction;
    }
    objects_[0].children.push_back(1);
    const std::vector<int> parent = parents(tree);
    std::vector<std::string> keys(tree.nodes.size());
    std::unordered_map<std::string, int> seen;
    std::unordered_map<std::string, std::uint64_t> ids;
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const SemanticNode& n = tree.nodes[i];
        const int p = parent[i];
        Object o;
        o.role = role_of(n);
        // The key is the path of keys from the top plus the role, the language and what the node
        // mirrors. Its position among its siblings is left out, so a new neighbour does not change
        // a node's id. A changed language does, for the node and all below it.
        const std::string base = (p < 0 ? std::string() : keys[static_cast<std::size_t>(p)]) + "\x1f" +
                                 role_name(o.role) + "\x1e" + n.language + "\x1e" + ident(tree, i);
        // Siblings that are otherwise alike are told apart by a running number: the first ends in
        // #0, the second in #1.
        keys[i] = base + "#" + std::to_string(seen[base]++);
        const auto known = ids_.find(keys[i]);
        // ids_ holds only the keys of the last tree, so a node that went away and came back gets a
        // new id.
        o.id = known != ids_.end() ? known->second : next_id_++;
        ids.emplace(keys[i], o.id);
        // The root and the window take the first two places, so node p stands at p + 2; a node
        // without a parent goes under the window at 1.
        o.parent = p < 0 ? 1 : p + 2;
        Object& up = objects_[static_cast<std::size_t>(o.parent)];
        o.name = n.name;
        // A node without a language takes both language and direction from its parent, which is
        // already complete because parents come first in the tree.
        o.locale = n.language.empty() ? up.locale : n.language;
        o.direction = n.language.empty() ? up.direction : n.direction;
        o.bounds = n.bounds;
        o.states = states_of(n, o.role, content::screen_width, content::screen_height);
        o.activates = n.activates;
        o.element = n.element;
        o.current = n.current;
        // A heading at the top of the tree has level 1 and any deeper one level 2; 0 marks an
        // object that is no heading.
        o.level = o.role == Role::heading ? (n.depth == 0 ? 1 : 2) : 0;
        o.index_in_parent = static_cast<int>(up.children.size());
        // The size of objects_ is the index the new object is about to take. up refers into that
        // vector and may dangle after the push_back, so it must be used before it.
        up.children.push_back(static_cast<int>(objects_.size()));
        objects_.push_back(std::move(o));
    }
    ids_ = std::move(ids);
    for (std::size_t i = 0; i < objects_.size(); ++i) index_of_.emplace(objects_[i].id, static_cast<int>(i));

    std::vector<Event> removed, added, changed, focus;
    for (const Object& now : objects_) {
        const auto was_at = index_before.find(now.id);
        if (was_at == index_before.end()) {
            // A new object is announced through its parent's list of children, so only its focus
            // is told here. When a whole branch is new, just its topmost node gets a child_added
            // event.
            if (now.states & bit(State::focused)) {
                changed.push_back(Event::state_change(now.id, State::focused, true));
                focus.push_back(Event::of(Event::Type::focus, now.id));
            }
            continue;
        }
        const Object& was = before[static_cast<std::size_t>(was_at->second)];
        // The children: those gone and those come, when the ones that stay
        // keep their order; else all of them, as clients keep the list by index.
        const std::vector<std::uint64_t> old_ids = child_ids(before, was), new_ids = child_ids(objects_, now);
        const std::unordered_set<std::uint64_t> old_set(old_ids.begin(), old_ids.end()),
            new_set(new_ids.begin(), new_ids.end());
        std::vector<std::uint64_t> stay_old, stay_new;
        for (std::uint64_t id : old_ids) {
            if (new_set.count(id)) stay_old.push_back(id);
        }
        for (std::uint64_t id : new_ids) {
            if (old_set.count(id)) stay_new.push_back(id);
        }
        // With A B C before and A C D now, A and C stay in order, so only B goes and D comes. With
        // A B turned into B A the order broke, so both are removed and both added again.
        const bool kept_order = stay_old == stay_new;
        // Going from the last child to the first keeps the lower indexes true while a client
        // applies the removals one by one. The additions below go upwards, so each child lands at
        // its final index.
        for (std::size_t k = old_ids.size(); k-- > 0;) {
            if (!kept_order || !new_set.count(old_ids[k]))
                removed.push_back(Event::child_change(Event::Type::child_removed, now.id, static_cast<int>(k), old_ids[k]));
        }
        for (std::size_t k = 0; k < new_ids.size(); ++k) {
            if (!kept_order || !old_set.count(new_ids[k]))
                added.push_back(Event::child_change(Event::Type::child_added, now.id, static_cast<int>(k), new_ids[k]));
        }
        if (now.name != was.name) changed.push_back(Event::name_change(now.id, now.name));
        const States differ = now.states ^ was.states;
        for (const StateName& s : state_names) {
            if (differ & bit(s.state)) changed.push_back(Event::state_change(now.id, s.state, (now.states & bit(s.state)) != 0));
        }
        // Only focus that was gained gets the extra event; losing it shows as a state change
        // alone.
        if ((differ & now.states) & bit(State::focused)) focus.push_back(Event::of(Event::Type::focus, now.id));
    }
    // Removals go before additions, since the added indexes count in the new list. Focus comes
    // last, when the object it names has already been announced.
    std::vector<Event> events = std::move(removed);
    for (std::vector<Event>* part : {&added, &changed, &focus}) events.insert(events.end(), part->begin(), part->end());
    return events;
}

// Each new place is stored, but only a change of active gives events; a move or a new size takes
// effect the next time extents are asked for.
std::vector<Event> Objects::place(const WindowPlace& place) {
    const bool was_active = place_.active;
    place_ = place;
    objects_[1].states = window_states(place_);
    if (place_.active == was_active) return {};
    return {Event::state_change(window_id, State::active, place_.active),
            Event::of(place_.active ? Event::Type::window_activated : Event::Type::window_deactivated, window_id)};
}

Rect Objects::window_rect(const Object& o) const {
    const double scale = place_.scale;
    if (o.id == root_id || o.id == window_id) {
        // Without a known window size, the size is the object's own bounds times the scale.
        const int w = place_.w > 0 ? place_.w : static_cast<int>(std::lround(o.bounds.w * scale));
        const int h = place_.h > 0 ? place_.h : static_cast<int>(std::lround(o.bounds.h * scale));
        return {0, 0, w, h};
    }
    const Bounds& b = o.bounds;
    // The edges are rounded, not the widths, so neighbours neither gap nor overlap. At scale 1.5
    // and origin 0, spans 1 to 2 and 2 to 3 become 2 to 3 and 3 to 5, meeting at 3.
    const int x0 = static_cast<int>(std::lround(place_.origin_x + b.x * scale));
    const int y0 = static_cast<int>(std::lround(place_.origin_y + b.y * scale));
    const int x1 = static_cast<int>(std::lround(place_.origin_x + (b.x + b.w) * scale));
    const int y1 = static_cast<int>(std::lround(place_.origin_y + (b.y + b.h) * scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

// Everything is worked out within the window first and then shifted. The root has no parent, so
// for it parent coordinates are the same as window coordinates.
Rect Objects::extents(const Object& o, Coords coords) const {
    Rect r = window_rect(o);
    if (coords == Coords::screen) {
        r.x += place_.x;
        r.y += place_.y;
    } else if (coords == Coords::parent && o.parent >= 0) {
        const Rect p = window_rect(parent_of(o));
        r.x -= p.x;
        r.y -= p.y;
    }
    return r;
}

// Brings the point into window coordinates, the reverse of extents(), then tries the direct
// children from last to first, so the later one wins where two overlap. It does not look into
// grandchildren.
const Object* Objects::child_at(const Object& o, int x, int y, Coords coords) const {
    if (coords == Coords::screen) {
        x -= place_.x;
        y -= place_.y;
    } else if (coords == Coords::parent && o.parent >= 0) {
        const Rect p = window_rect(parent_of(o));
        x += p.x;
        y += p.y;
    }
    for (auto c = o.children.rbegin(); c != o.children.rend(); ++c) {
        const Object& child = objects_[static_cast<std::size_t>(*c)];
        if (window_rect(child).contains(x, y)) return &child;
    }
    return nullptr;
}

namespace {

// The byte where each character starts, and the text's end.
std::vector<std::size_t> character_starts(std::string_view text) {
    // The result has one entry more than there are characters: "aé" is the bytes 61 C3 A9 and
    // gives 0, 1, 3, and an empty text gives just 0.
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < text.size();) {
        at.push_back(i);
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte tell the length. A byte that can start nothing counts as
        // one character, and a sequence cut short ends where its continuation bytes do, so the
        // loop moves on for any input.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        std::size_t k = 1;
        while (k < length && i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80) ++k;
        i += k;
    }
    at.push_back(text.size());
    return at;
}

std::vector<char32_t> code_points(std::string_view text) {
    const std::vector<std::size_t> at = character_starts(text);
    std::vector<char32_t> out;
    for (std::size_t c = 0; c + 1 < at.size(); ++c) {
        const std::string_view ch = text.substr(at[c], at[c + 1] - at[c]);
        const unsigned char lead = static_cast<unsigned char>(ch[0]);
        // The mask drops the length bits from the first byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 that leaves 3, and 3 * 64 + 0x29 is 233, the code of é.
        char32_t cp = ch.size() == 1 ? lead : lead & (0x7F >> ch.size());
        for (std::size_t k = 1; k < ch.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(ch[k]) & 0x3F);
        out.push_back(cp);
    }
    return out;
}

bool is_space(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000;
}

// A sentence ends after one of these, at a space or the text's end:
// Latin, Arabic and Urdu full stops, question and exclamation marks.
bool ends_sentence(char32_t c) { return c == '.' || c == '!' || c == '?' || c == 0x61F || c == 0x6D4; }

// The boundaries of the kind in the text, first and last included.
std::vector<int> boundaries(const std::vector<char32_t>& cs, Boundary kind) {
    // For "Hi. Go on." the word starts are 0, 4, 7, 10, the word ends 0, 3, 6, 10 and the sentence
    // starts 0, 4, 10. An empty text gives only 0.
    const int n = static_cast<int>(cs.size());
    // Places outside the text count as spaces, so its two ends part words as a space would.
    auto space = [&](int i) { return i < 0 || i >= n || is_space(cs[static_cast<std::size_t>(i)]); };
    auto sentence_end = [&](int i) {
        return i > 0 && ends_sentence(cs[static_cast<std::size_t>(i - 1)]) && (i == n || is_space(cs[static_cast<std::size_t>(i)]));
    };
    std::vector<int> out{0};
    for (int i = 1; i < n; ++i) {
        bool at = false;
        switch (kind) {
        case Boundary::character: at = true; break;
        case Boundary::word_start: at = !space(i) && space(i - 1); break;
        case Boundary::word_end: at = space(i) && !space(i - 1); break;
        case Boundary::sentence_end: at = sentence_end(i); break;
        case Boundary::sentence_start: {
            // Walks back over the spaces before i to where they begin; a sentence starts at i only
            // if another ended there.
            int k = i;
            while (k > 0 && space(k - 1)) --k;
            at = !space(i) && k < i && sentence_end(k);
            break;
        }
        case Boundary::line_start:
        case Boundary::line_end: break;
        }
        if (at) out.push_back(i);
    }
    if (n > 0) out.push_back(n);
    return out;
}

int clamp_offset(int offset, int n) { return std::max(0, std::min(offset, n)); }

}  // namespace

int character_count(std::string_view text) { return static_cast<int>(character_starts(text).size()) - 1; }

// A negative end means the end of the text, and other offsets are clamped into it. For "aé", 1 to
// -1 gives "é"; an end at or before the start gives an empty string.
std::string characters(std::string_view text, int start, int end) {
    const std::vector<std::size_t> at = character_starts(text);
    const int n = static_cast<int>(at.size()) - 1;
    start = clamp_offset(start, n);
    end = end < 0 ? n : clamp_offset(end, n);
    if (end <= start) return "";
    return std::string(text.substr(at[static_cast<std::size_t>(start)], at[static_cast<std::size_t>(end)] - at[static_cast<std::size_t>(start)]));
}

// The offset is not clamped here: one outside the text gives 0.
char32_t character_at(std::string_view text, int offset) {
    const std::vector<char32_t> cs = code_points(text);
    return offset >= 0 && offset < static_cast<int>(cs.size()) ? cs[static_cast<std::size_t>(offset)] : 0;
}

// step counts ranges from the one holding the offset: -1 is the one before, 1 the one after. In
// "Hi. Go on." with word starts, offset 5 lies in 4 to 7, and step 1 gives 7 to 10. Stepping past
// either end gives an empty range at the offset.
TextRange text_around(std::string_view text, int offset, Boundary boundary, int step) {
    const std::vector<char32_t> cs = code_points(text);
    const int n = static_cast<int>(cs.size());
    offset = clamp_offset(offset, n);
    const std::vector<int> b = boundaries(cs, boundary);
    if (b.size() < 2) return {offset, offset};
    // The range holding the offset; at the very end, the last one.
    int k = static_cast<int>(std::upper_bound(b.begin(), b.end(), offset) - b.begin()) - 1;
    // At the text's end the search lands on the last boundary, which starts no range, so k goes
    // back by one.
    k = std::min(k, static_cast<int>(b.size()) - 2);
    k += step;
    if (k < 0 || k + 1 >= static_cast<int>(b.size())) return {offset, offset};
    return {b[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k + 1)]};
}

TextRange text_at(std::string_view text, int offset, Granularity granularity) {
    const std::vector<char32_t> cs = code_points(text);
    const int n = static_cast<int>(cs.size());
    offset = clamp_offset(offset, n);
    switch (granularity) {
    case Granularity::character:
        return offset < n ? TextRange{offset, offset + 1} : TextRange{offset, offset};
    case Granularity::word: {
        // The run of word characters, or of spaces, the offset is in.
        if (n == 0) return {0, 0};
        // An offset at the very end belongs to the last character's run.
        const int at = std::min(offset, n - 1);
        const bool space = is_space(cs[static_cast<std::size_t>(at)]);
        int s = at, e = at;
        while (s > 0 && is_space(cs[static_cast<std::size_t>(s - 1)]) == space) --s;
        while (e < n && is_space(cs[static_cast<std::size_t>(e)]) == space) ++e;
        return {s, e};
    }
    case Granularity::sentence: {
        // Sentence ranges run up to the next sentence's start, so the spaces between are cut off:
        // in "Hi. Go on." the first becomes 0 to 3, not 0 to 4.
        TextRange r = text_around(text, offset, Boundary::sentence_start, 0);
        while (r.end > r.start && is_space(cs[static_cast<std::size_t>(r.end - 1)])) --r.end;
        return r;
    }
    // The whole text counts as one line and one paragraph, in keeping with boundaries(), which
    // finds no line breaks inside it.
    case Granularity::line:
    case Granularity::paragraph:
        break;
    }
    return {0, n};
}

}  // namespace app::atspi
