/*
 * Holds the keyboard's focus as a copy of one control's element, kind and bounds, so it outlives
 * the semantic tree it came from. Moving, taking and following each filter the given tree through
 * focusable() and store their choice with take(). The first two show the ring when they find a
 * control; following leaves that flag alone.
 */
#include "app/keyboard_focus.h"

#include <cmath>
#include <limits>
#include <vector>

namespace app {

namespace {

// The pointers lead into the tree's own nodes, so they hold only while the tree lives unchanged.
std::vector<const SemanticNode*> controls_of(const SemanticTree& tree) {
    std::vector<const SemanticNode*> out;
    for (const SemanticNode& n : tree.nodes) {
        if (focusable(n)) out.push_back(&n);
    }
    return out;
}

double distance(const Bounds& a, const Bounds& b) {
    return std::hypot(a.x + a.w / 2 - (b.x + b.w / 2), a.y + a.h / 2 - (b.y + b.h / 2));
}

// A band as four rectangles around the box, `inset` px outside it.
void band(const Bounds& b, double outside, double width, platform::Color colour, platform::Renderer& r) {
    const double x0 = b.x - outside, y0 = b.y - outside, w = b.w + 2 * outside, h = b.h + 2 * outside;
    r.fill_rect(x0, y0, w, width, colour);
    r.fill_rect(x0, y0 + h - width, w, width, colour);
    // The sides fit between the top and bottom strips, so no corner is painted twice.
    r.fill_rect(x0, y0 + width, width, h - 2 * width, colour);
    r.fill_rect(x0 + w - width, y0 + width, width, h - 2 * width, colour);
}

}  // namespace

bool focusable(const SemanticNode& node) {
    return node.role == Role::button && !node.unavailable && node.element != 0 && !node.activates.empty();
}

void draw_focus_ring(const Bounds& b, platform::Renderer& renderer) {
    // Starts 2 + 4 = 6 px out and ends at 2, where the dark edge takes over down to the control.
    band(b, focus_ring_gap + focus_ring_width, focus_ring_width, focus_ring_colour, renderer);
    band(b, focus_ring_gap, focus_ring_edge, focus_ring_edge_colour, renderer);
}

void KeyboardFocus::take(const SemanticNode& node) {
    element_ = node.element;
    kind_ = node.activates;
    // follow() measures from here once the control is gone.
    bounds_ = node.bounds;
}

void KeyboardFocus::move(const SemanticTree& tree, int delta) {
    const std::vector<const SemanticNode*> controls = controls_of(tree);
    if (controls.empty()) {
        element_ = 0;
        kind_.clear();
        shown_ = false;
        return;
    }
    const int n = static_cast<int>(controls.size());
    int at = -1;
    for (int i = 0; i < n; ++i) {
        if (controls[static_cast<std::size_t>(i)]->element == element_) at = i;
    }
    // Adding n keeps a step back in range: of 3 controls, from 0 by -1, (-1 % 3 + 3) % 3 = 2.
    const int next = at < 0 ? (delta > 0 ? 0 : n - 1) : ((at + delta) % n + n) % n;
    take(*controls[static_cast<std::size_t>(next)]);
    shown_ = true;
}

bool KeyboardFocus::take_element(const SemanticTree& tree, std::uint64_t element) {
    for (const SemanticNode* c : controls_of(tree)) {
        if (c->element != element) continue;
        take(*c);
        shown_ = true;
        return true;
    }
    return false;
}

void KeyboardFocus::follow(const SemanticTree& tree) {
    const SemanticNode* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const SemanticNode* c : controls_of(tree)) {
        if (c->element == element_) {
            take(*c);
            return;
        }
        const double d = distance(c->bounds, bounds_);
        // Strictly nearer, so on a tie the earlier control in the tree wins.
        if (d < best) best = d, nearest = c;
    }
    if (nearest) {
        take(*nearest);
    } else {
        element_ = 0;
        kind_.clear();
    }
}

}  // namespace app
