// The keyboard's focus: Tab and Shift+Tab move it through the controls the
// screen shows, in reading order (the semantic tree's), wrapping at the
// ends; Enter and Space press the focused one. The ring around it is drawn
// by the app only while a key moved the focus; any touch hides it.
#pragma once

#include <cstdint>
#include <string>

#include "app/semantics.h"
#include "platform/renderer.h"

namespace app {

// The ring: a band of the ring colour this many px wide, this far outside
// the control, with a dark edge inside it, so that it shows on any picture.
constexpr double focus_ring_width = 4;
constexpr double focus_ring_gap = 2;
constexpr double focus_ring_edge = 2;
inline const platform::Color focus_ring_colour{255, 212, 0};
inline const platform::Color focus_ring_edge_colour{20, 20, 24};

// Draws the ring around the bounds.
void draw_focus_ring(const Bounds& bounds, platform::Renderer& renderer);

class KeyboardFocus {
public:
    // The next (delta 1) or previous (-1) control of the tree that can be
    // pressed, from the focused one, wrapping; the first or the last when
    // none is focused. Shows the ring.
    void move(const SemanticTree& tree, int delta);
    // The focus to the control of this element (a screen reader's), the ring
    // shown; false, and nothing moved, when the tree offers no such control.
    bool take_element(const SemanticTree& tree, std::uint64_t element);
    // A touch: the ring goes; the focus stays where it was for the next Tab.
    void hide() { shown_ = false; }
    bool shown() const { return shown_ && element_ != 0; }
    // The focused control's element and the kind it taps; 0 and empty for none.
    std::uint64_t element() const { return element_; }
    const std::string& kind() const { return kind_; }
    // The focused control is gone or can no longer be pressed: the one
    // nearest to where it was takes the focus (none on a screen without controls).
    void follow(const SemanticTree& tree);

private:
    void take(const SemanticNode& node);

    std::uint64_t element_ = 0;
    std::string kind_;
    Bounds bounds_;
    bool shown_ = false;
};

// Whether the tree offers the node to the keyboard: a control that can be pressed.
bool focusable(const SemanticNode& node);

}  // namespace app
