// The semantic tree as the desktop's accessibility bus offers it: the
// application, its window and one object a node, each with an id that lasts
// while it mirrors the same thing, its role and states in the bus's numbers,
// its extents where the window shows it, and the events a change of the tree
// gives a screen reader. The bus itself (GDBus, its own thread) is the SDL
// platform's (src/app/sdl/sdl_accessibility.cpp); this is standard library only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/semantics.h"

namespace app::atspi {

// The bus's role numbers for what the tree holds.
enum class Role : std::uint32_t {
    dialog = 16,
    frame = 23,
    list = 31,
    list_item = 32,
    push_button = 43,
    toggle_button = 62,
    paragraph = 73,
    application = 75,
    heading = 83,
    article = 109,
};
// "push button", "heading", ...: the name the bus gives the role.
const char* role_name(Role role);

// The bus's state numbers the objects take.
enum class State : std::uint32_t {
    active = 1,
    checked = 4,
    defunct = 6,
    enabled = 8,
    focusable = 11,
    focused = 12,
    multi_line = 17,
    pressed = 20,
    resizable = 21,
    sensitive = 24,
    showing = 25,
    visible = 30,
    checkable = 41,
};
// A set of states, one bit a state number (the bus sends it as two 32-bit words).
using States = std::uint64_t;
constexpr States bit(State s) { return States{1} << static_cast<unsigned>(s); }
// "focused", "pressed", ...: a state's name in a state-changed event.
const char* state_name(State state);

// The object ids: the application's root, its window, then one a node.
constexpr std::uint64_t root_id = 0;
constexpr std::uint64_t window_id = 1;

// Where the window and the logical screen in it are: the window's place on
// the screen and its size, the logical screen's top left in the window and
// its scale (letterboxed), and whether the window has the keyboard.
struct WindowPlace {
    int x = 0, y = 0, w = 0, h = 0;
    double origin_x = 0, origin_y = 0, scale = 1;
    bool active = false;
    bool operator==(const WindowPlace& o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h && origin_x == o.origin_x && origin_y == o.origin_y &&
               scale == o.scale && active == o.active;
    }
    bool operator!=(const WindowPlace& o) const { return !(*this == o); }
};

// The coordinates a client asks in, as the bus numbers them.
enum class Coords : std::uint32_t { screen = 0, window = 1, parent = 2 };

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct Object {
    std::uint64_t id = 0;
    Role role = Role::paragraph;
    std::string name;
    // Its language, its own or the one it is shown in (its page's, the interface's).
    std::string locale;
    content::Direction direction = content::Direction::left_to_right;
    // In the logical screen's pixels; the window's and the root's are the whole screen.
    Bounds bounds;
    States states = 0;
    // A button's element kind, which its action taps (App::activate); empty for none.
    std::string activates;
    // The scene element a control mirrors, which the keyboard's focus takes; 0 for none.
    std::uint64_t element = 0;
    // The paragraph whose segment plays or loops.
    bool current = false;
    // A heading's level: 1 for a screen's, 2 within a page or a dialog.
    int level = 0;
    // Indices into Objects::all(); the root has none (-1).
    int parent = -1;
    int index_in_parent = 0;
    std::vector<int> children;

    bool has_text() const { return role == Role::heading || role == Role::paragraph; }
    bool has_action() const { return !activates.empty(); }
    bool has_component() const { return id != root_id; }
};

// An event a change gives, as the exporter emits it from `object`.
struct Event {
    enum class Type {
        // A child added or removed at `index` (its id `child`).
        child_added,
        child_removed,
        // `state` set (`on`) or cleared.
        state_changed,
        // The object's name is now `text`.
        name_changed,
        // The keyboard's focus came to the object.
        focus,
        // The words a polite live region would say (`text`), from the window.
        announcement,
        // The window took or lost the keyboard.
        window_activated,
        window_deactivated,
    };
    Type type = Type::focus;
    std::uint64_t object = 0;
    State state = State::focused;
    bool on = false;
    int index = 0;
    std::uint64_t child = 0;
    std::string text;
    static Event of(Type type, std::uint64_t object) {
        Event e;
        e.type = type;
        e.object = object;
        return e;
    }
    static Event child_change(Type type, std::uint64_t parent, int index, std::uint64_t child);
    static Event state_change(std::uint64_t object, State state, bool on);
    static Event name_change(std::uint64_t object, std::string name);
    static Event announcement(std::string words);
    bool operator==(const Event& o) const {
        return type == o.type && object == o.object && state == o.state && on == o.on && index == o.index &&
               child == o.child && text == o.text;
    }
};

class Objects {
public:
    // The application's root (named `app_name`) and its window, empty.
    explicit Objects(std::string app_name);

    // Takes the tree after a change and gives the events that tell it: the
    // children removed and added (whole subtrees, from their parents that
    // stay), then each staying object's name and states that changed, then
    // the focus. An object keeps its id while it mirrors the same thing under
    // the same parent: a toggle its place, any other control its scene
    // element, any other node its role and text or its first child's.
    std::vector<Event> update(const SemanticTree& tree);
    // Takes the window's place; the window's activation when it changed.
    std::vector<Event> place(const WindowPlace& place);

    const std::vector<Object>& all() const { return objects_; }
    // The object with the id, null once it is gone.
    const Object* find(std::uint64_t id) const;
    const Object& parent_of(const Object& o) const { return objects_[static_cast<std::size_t>(o.parent)]; }
    const WindowPlace& window_place() const { return place_; }
    // The interface's language, which the application is shown in.
    const std::string& language() const { return objects_.front().locale; }

    // Where the object is shown, in the coordinates asked (the parent's:
    // from its parent's top left).
    Rect extents(const Object& o, Coords coords) const;
    // The child of the object shown at the point (the last one there, as
    // the controls lie over the page); null for none.
    const Object* child_at(const Object& o, int x, int y, Coords coords) const;

private:
    Rect window_rect(const Object& o) const;

    std::vector<Object> objects_;
    std::unordered_map<std::uint64_t, int> index_of_;
    // Each object's key (its place in the tree and what it mirrors) and the id it has.
    std::unordered_map<std::string, std::uint64_t> ids_;
    std::uint64_t next_id_ = window_id + 1;
    WindowPlace place_;
};

// A text's characters, as the bus counts offsets: Unicode code points of
// UTF-8 (a byte that starts no character counts as one).
int character_count(std::string_view text);
// The characters from `start` up to `end` (-1 or past the end: to the end).
std::string characters(std::string_view text, int start, int end);
// The code point at the offset; 0 outside the text.
char32_t character_at(std::string_view text, int offset);

// Ranges of text, in characters, by the bus's granularities (a word, a
// sentence, the whole as a line or a paragraph) and boundaries (from a
// word's start to the next's, from one word's end to the next's ...).
struct TextRange {
    int start = 0, end = 0;
    bool operator==(const TextRange& o) const { return start == o.start && end == o.end; }
};
enum class Granularity : std::uint32_t { character = 0, word = 1, sentence = 2, line = 3, paragraph = 4 };
enum class Boundary : std::uint32_t {
    character = 0,
    word_start = 1,
    word_end = 2,
    sentence_start = 3,
    sentence_end = 4,
    line_start = 5,
    line_end = 6,
};
// The unit of the granularity at the offset: a character, a word (or the
// spaces between two), a sentence without the spaces after it, the whole.
TextRange text_at(std::string_view text, int offset, Granularity granularity);
// The range between two boundaries of the kind that holds the offset
// (`step` 0), the one before it (-1) or after it (1); empty at the offset
// when there is none.
TextRange text_around(std::string_view text, int offset, Boundary boundary, int step);

}  // namespace app::atspi
