// Page parts of the shown hadith: the Arabic first part that makes a hadith
// the shown one, lower parts that hang below their first part, the slide-in
// halted by a stopper, and the drag-scroll of pages in several parts.
#pragma once

#include "core/services.h"
#include "scene/behaviour.h"

namespace reader {

// The English page of hadith 4 ends this far above the bottom edge,
// whatever the height of the base bar.
constexpr double hadith4_english_margin = 223;

void register_pages(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace reader
