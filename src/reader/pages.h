// Page parts of the shown hadith: the Arabic first part that makes a hadith
// the shown one, lower parts that hang below their first part, the slide-in
// halted by a stopper, and the drag-scroll of pages in several parts.
#pragma once

#include "content/catalogue.h"
#include "core/services.h"
#include "scene/behaviour.h"
#include "scene/scene.h"

namespace reader {

// Pages slide in at this speed, in px per frame.
constexpr double slide_speed = 80;
// Directions of a slide: from the right edge moving left, from the left moving right.
constexpr double moving_left = 180;
constexpr double moving_right = 0;

// The drag-scroll of a page in parts: at rest `temp_y` equals the page's y;
// while a touch is down it is the distance from the page's top to the finger.
struct DragAnchor {
    double temp_y = 0;
    bool drag = false;
};

// A page in parts that a vertical drag scrolls, and where a release lets its
// first part rest: from `lowest` (its end on the bottom margin) to `highest`
// (its top on the screen's top), both the same when the page is shorter than
// the space above the margin.
struct ScrollablePage {
    const scene::Element* first = nullptr;
    double lowest = 0;
    double highest = 0;
};
// The range of a page `total` px tall on a screen `screen_height` tall with
// `bottom_margin` px kept free below it.
ScrollablePage scroll_range(const scene::Element& first, double total, double screen_height, double bottom_margin);

// The shown hadith's page in parts while a drag would scroll it: at rest and
// not held by a touch. `first` is nullptr when there is none.
ScrollablePage scrollable_page(const scene::Scene& scene, const core::Services& services);

// Creates the Arabic first part of hadith N at (x, 0), moving in `direction`
// at `speed` (0 = at rest). Its creation makes N the shown hadith.
scene::Element* bring_in_arabic(scene::Scene& scene, const content::Catalogue& catalogue, int hadith, double x,
                                double speed = 0, double direction = moving_right);

// Removes every active element covering the probe point: the shown page part.
void remove_at_probe(scene::Scene& scene);

// A first Arabic part still on its way in.
bool page_sliding_in(const scene::Scene& scene, const content::Catalogue& catalogue);

void register_pages(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
