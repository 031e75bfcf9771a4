// What the screen shows, as a screen reader offers it: a tree of roles,
// names and states, worked out from the scene, the app state, the catalogue
// and the pack's words, for every platform to export as its accessibility
// tree (the browser's hidden elements beside the canvas, the desktop's bus).
// A control's node names the element kind it activates: a tap on the middle
// of the first active element of that kind, only while it is active
// (App::activate), so every rule of the touch screen holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/pack_words.h"

namespace app {

class App;

enum class Role {
    // A screen's heading, and a paragraph of text.
    heading,
    text,
    button,
    // A list of buttons (the hadith list, the favourites), each in a list item.
    list,
    list_item,
    // A page of text in its own language and direction: a hadith's Arabic
    // page or its translation, the introduction, the contact text.
    page,
    // The tour's tip.
    dialog,
};
// "heading", "button", ..., as the browser's layer and the tests name them.
const char* role_name(Role role);

// In the logical screen's pixels (720 x 1280).
struct Bounds {
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Bounds& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct SemanticNode {
    Role role = Role::text;
    // Depth in the tree: a node's children follow it, one deeper.
    int depth = 0;
    // A control's label, a heading's or a paragraph's text, a dialog's title.
    std::string name;
    // Language and direction; an empty language is the parent's.
    std::string language;
    content::Direction direction = content::Direction::left_to_right;
    Bounds bounds;
    // A control that is on or off (the loop, the favourite), and which.
    bool toggle = false;
    bool pressed = false;
    // Shown but not to be pressed now: a greyed placeholder, the tour's stand-in.
    bool unavailable = false;
    // The paragraph whose segment plays or loops, marked on the page.
    bool current = false;
    // The control the keyboard's focus is on.
    bool focused = false;
    // The element kind a tap activates; empty for what activates nothing.
    std::string activates;
    // The scene element it mirrors (0 for none): the keyboard's focus follows it.
    std::uint64_t element = 0;

    bool operator==(const SemanticNode& o) const;
    bool operator!=(const SemanticNode& o) const { return !(*this == o); }
};

struct SemanticTree {
    // Which screen: "menu", "favourites", "list", "hadith", "intro", "contact".
    std::string screen;
    // The interface's language and direction, which every node without its own has.
    std::string language;
    content::Direction direction = content::Direction::left_to_right;
    // Depth first, in reading order.
    std::vector<SemanticNode> nodes;

    bool operator==(const SemanticTree& o) const {
        return screen == o.screen && language == o.language && direction == o.direction && nodes == o.nodes;
    }
    bool operator!=(const SemanticTree& o) const { return !(*this == o); }
};

// Which screen the app shows: "menu", "favourites" (built over the menu),
// "list" or "hadith" (a page shown on the reader), "intro", "contact".
std::string screen_name(const App& app);

// The tree of what the app shows now, the keyboard's focus on `focused` (an element id, 0 for none).
SemanticTree semantic_tree(const App& app, std::uint64_t focused = 0);

// The tree as the browser's layer reads it: {"version", "screen", "language",
// "direction", "nodes": [{"role", "depth", "name", "x", "y", "w", "h", ...}]},
// a node's place within its parent's (the screen's, at the top), a state
// only when it holds. Given the tree told before of the same screen, one of the same
// shape (the same roles in the same places) is told as what changed:
// "changed": [{"index", FIELD: VALUE...}], the fields of each node that
// differ; in one of another shape a node that continues one of that tree
// (under the node its parent continues, the next of its role and kind, else
// of its role) is told as {"was": ITS INDEX THERE, FIELD: VALUE...}, the
// fields that differ.
std::string semantic_json(const SemanticTree& tree, std::uint64_t version, const SemanticTree* before = nullptr);

// What changed, as a polite live region says it: the screen, hadith or page
// shown, whether and what recites, the favourite and the loop, the tour's tip.
struct SpokenState {
    std::string screen;
    int hadith = 0;
    bool translation = false;
    enum class Play { none, reciting, segment, paused } play = Play::none;
    int segment = 0;
    bool favourite = false;
    bool loop = false;
    std::string tip;
    bool operator==(const SpokenState& o) const;
};
SpokenState spoken_state(const App& app);
// The words said for the change from `before` to `now`; empty for none.
std::string spoken_change(const SpokenState& before, const SpokenState& now, const App& app);

// Kept by a platform that offers the tree: after each step that changed
// something it works the tree out again and tells whether it differs; what
// changed is said once. Nodes that only move are told where they come to
// rest: a touch explores a screen at rest, and a slide would otherwise tell
// its places every step. The last tree told of each of a few screens is
// kept, so that a platform that keeps each screen's elements is told, on
// coming back to one, what differs from when it was left.
class Semantics {
public:
    // How many screens' last trees are kept: every screen the app has.
    static constexpr std::size_t kept_screens = 6;

    // True when the tree differs from the last one told (its version then
    // goes up); false too while it differs by places that still move.
    bool update(const App& app, std::uint64_t focused = 0);
    // Places held back while they moved: update again after the next step,
    // even one that leaves the app still.
    bool holding() const { return held_.has_value(); }
    // The tree told last (empty before the first).
    const SemanticTree& tree() const;
    // The tree last told of the same screen before that one (empty when the
    // screen was not among the kept ones).
    const SemanticTree& before() const { return before_; }
    std::uint64_t version() const { return version_; }
    // What to say of the last changes, once; empty when nothing is to be said.
    std::string take_message();

private:
    // The last tree told of each screen kept, the one told last at the back.
    std::vector<SemanticTree> screens_;
    SemanticTree before_;
    std::optional<SemanticTree> held_;
    std::uint64_t version_ = 0;
    bool started_ = false;
    SpokenState spoken_;
    std::string message_;
};

}  // namespace app
