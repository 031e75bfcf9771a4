// One generic behaviour for every page part of the catalogue, Arabic and English.
#include "reader/pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bar/kinds.h"
#include "content/rules.h"
#include "reader/kinds.h"

namespace reader {

namespace {

using scene::Element;
using scene::Event;
using scene::Scene;

int image_height(const core::Services& s, const std::string& image) {
    const auto size = s.content.image_size(image);
    return size ? size->h : 0;
}

// Sum of the image heights of parts [0, end).
int heights_above(const core::Services& s, const std::vector<std::string>& parts, std::size_t end) {
    int total = 0;
    for (std::size_t i = 0; i < end && i < parts.size(); ++i) total += image_height(s, parts[i]);
    return total;
}

// How far above the bottom edge the end of a scrolled page may rise.
double bottom_margin(const core::Services& s, const content::HadithRecord& record, bool english) {
    if (english && record.english_end_margin > 0) return record.english_end_margin;
    return image_height(s, std::string(bar::kind::base));
}

ScrollablePage page_range(const core::Services& s, const content::HadithRecord& record, bool english,
                          const Element& first, double screen_height) {
    const std::vector<std::string>& parts = english ? record.english_parts : record.arabic_parts;
    return scroll_range(first, heights_above(s, parts, parts.size()), screen_height, bottom_margin(s, record, english));
}

// The favourite control shows whether hadith N is a favourite.
void sync_favourite_control(Scene& scene, const core::AppState& state, int hadith) {
    if (state.favourite(hadith)) {
        scene.change_kind_all(bar::kind::btn_favourite, bar::kind::btn_favourite_1);
    } else {
        scene.change_kind_all(bar::kind::btn_favourite_1, bar::kind::btn_favourite);
    }
}

// A page in parts that slides in follows the finger up and down; dragged
// far enough, it would pass above or below the stopper waiting for it and
// slide on for ever. While it slides the stoppers keep level with it.
void keep_stoppers_level(Scene& scene, const Element& page) {
    if (page.speed == 0) return;
    for (Element* stopper : scene.all_of(kind::stopper)) stopper->y = page.y;
}

void add_drag_scroll(scene::Behaviour& first, core::Services* s, const content::HadithRecord& record, bool english) {
    first.on(Event::pressed_anywhere, [](Scene& scene, Element& self) {
        DragAnchor& a = self.data<DragAnchor>();
        a.drag = true;
        a.temp_y = scene.touch_y() - a.temp_y;
    });
    first.on(Event::every_frame, [](Scene& scene, Element& self) {
        const DragAnchor& a = self.data<DragAnchor>();
        if (!a.drag) return;
        self.y = scene.touch_y() - a.temp_y;
        keep_stoppers_level(scene, self);
    });
    first.on(Event::released_anywhere, [s, &record, english](Scene& scene, Element& self) {
        DragAnchor& a = self.data<DragAnchor>();
        a.drag = false;
        a.temp_y = scene.touch_y() - a.temp_y;
        // The page rests where the finger left it, also when the release point
        // differs from the last point a frame followed.
        self.y = a.temp_y;
        if (self.y > 0) {
            self.x = 0;
            self.y = 0;
            a.temp_y = 0;
        }
        const double lowest = page_range(*s, record, english, self, scene.height()).lowest;
        if (self.y < lowest) {
            self.x = 0;
            self.y = lowest;
            a.temp_y = self.y;
        }
        keep_stoppers_level(scene, self);
    });
}

// The part below `index` in `parts`, created at rest right under `self` (the
// part `index` as it was just created), or nothing when `index` is the last.
void create_part_below(Scene& scene, const Element& self, const std::vector<std::string>& parts, std::size_t index) {
    if (index + 1 < parts.size()) scene.create(parts[index + 1], self.x, self.y + self.height);
}

// One model of a page in parts, for either language: every part creates the
// one below it as it is created (the first part in its own creation handler,
// through create_part_below), each lower part takes its place below the part
// it hangs from every frame and removes itself once that part or the first
// is gone, and the first part of a page in parts carries the drag-scroll.
void add_lower_parts(scene::BehaviourRegistry& registry, core::Services* s, const content::HadithRecord& record,
                     bool english) {
    const std::vector<std::string>& parts = english ? record.english_parts : record.arabic_parts;
    if (parts.size() < 2) return;
    add_drag_scroll(registry.of(parts.front()), s, record, english);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        scene::Behaviour& lower = registry.of(parts[i]);
        if (i + 1 < parts.size()) {
            lower.on(Event::created,
                     [&parts, i](Scene& scene, Element& self) { create_part_below(scene, self, parts, i); });
        }
        const std::string first_kind = parts.front();
        const std::string above_kind = parts[i - 1];
        lower.on(Event::every_frame, [s, &parts, i, first_kind, above_kind](Scene& scene, Element& self) {
            const Element* above = scene.find(above_kind);
            const Element* first = scene.find(first_kind);
            if (!above || !first) {
                scene.remove(self);
                return;
            }
            self.x = first->x;
            self.y = first->y + heights_above(*s, parts, i);
        });
    }
}

void register_arabic(scene::BehaviourRegistry& registry, core::Services* s, const content::HadithRecord& record) {
    const int n = record.number;
    const bool multi = record.arabic_parts.size() > 1;
    for (const std::string& part : record.arabic_parts) registry.define(part, core::layer::page);
    registry.of(record.arabic_parts.front()).on(Event::created, [s, n, multi, &record](Scene& scene, Element& self) {
        core::AppState& state = s->state;
        state.hadith = n;
        state.playing = content::before_first_segment(n);
        if (multi) {
            self.data<DragAnchor>() = {state.just_swiped ? 0 : scene.touch_y(), false};
            create_part_below(scene, self, record.arabic_parts, 0);
        }
        // Cleared for every incoming page, so that a page in parts created
        // later by a release starts with the touch y and rests where it is.
        state.just_swiped = false;
        sync_favourite_control(scene, state, n);
        state.hadith_length = s->catalogue.end_countdown_frames(n, Scene::frame_rate);
        state.timer = state.hadith_length;
        if (record.arrival_releases_textures) scene.release_textures();
    });
    add_lower_parts(registry, s, record, false);
}

void register_english(scene::BehaviourRegistry& registry, core::Services* s, const content::HadithRecord& record) {
    const std::vector<std::string>& parts = record.english_parts;
    for (const std::string& part : parts) registry.define(part, core::layer::page);
    if (parts.size() < 2) return;  // a one-part English page has no handler at all
    registry.of(parts.front()).on(Event::created, [&parts](Scene& scene, Element& self) {
        self.data<DragAnchor>() = {scene.touch_y(), false};
        create_part_below(scene, self, parts, 0);
    });
    add_lower_parts(registry, s, record, true);
}

}  // namespace

ScrollablePage scroll_range(const Element& first, double total, double screen_height, double bottom_margin) {
    const double lowest = screen_height - bottom_margin - total;
    return {&first, lowest, std::max(lowest, 0.0)};
}

ScrollablePage scrollable_page(const Scene& scene, const core::Services& s) {
    const content::HadithRecord* record = s.catalogue.find(s.state.hadith);
    if (!record) return {};
    for (const bool english : {false, true}) {
        const std::vector<std::string>& parts = english ? record->english_parts : record->arabic_parts;
        if (parts.size() < 2) continue;
        const Element* first = scene.find(parts.front());
        if (!first || first->speed != 0) continue;
        const DragAnchor* anchor = first->data_if<DragAnchor>();
        if (anchor && anchor->drag) continue;
        return page_range(s, *record, english, *first, scene.height());
    }
    return {};
}

Element* bring_in_arabic(Scene& scene, const content::Catalogue& catalogue, int hadith, double x, double speed,
                         double direction) {
    if (!content::Catalogue::valid(hadith)) return nullptr;
    Element* page = scene.create(catalogue.arabic_first_part(hadith), x, 0);
    page->speed = speed;
    page->direction = direction;
    return page;
}

void remove_at_probe(Scene& scene) { scene.remove_at(content::probe_x(scene.width()), content::probe_y); }

// A part created one screen width off to the side in this very frame, not
// yet moved, counts as on its way in; a part already beyond the screen does not.
bool page_sliding_in(const Scene& scene, const content::Catalogue& catalogue) {
    const double w = scene.width();
    for (const Element* e : scene.elements()) {
        if (e->active() && e->speed != 0 && e->x >= -w && e->x <= w &&
            catalogue.hadith_of_arabic_first_part(e->kind()) != 0)
            return true;
    }
    return false;
}

void register_pages(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    for (const content::HadithRecord& record : services.catalogue.all()) {
        register_arabic(registry, s, record);
        register_english(registry, s, record);
    }

    // A stopper halts the first Arabic part that has moved past the edge and
    // puts it back at exactly x = 0 before the frame is drawn; it serves once.
    const content::Catalogue* catalogue = &services.catalogue;
    registry.define(kind::stopper, core::layer::page)
        .on_overlap([catalogue](const std::string& k) { return catalogue->hadith_of_arabic_first_part(k) != 0; },
                    [](Scene& scene, Element& self, Element& page) {
                        page.speed = 0;
                        page.x = 0;
                        page.y = 0;
                        scene.remove(self);
                    });
}

}  // namespace reader
