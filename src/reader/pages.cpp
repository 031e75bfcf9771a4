// One generic behaviour for every page part of the catalogue, Arabic and English.
#include "reader/pages.h"

#include <string>
#include <vector>

#include "content/catalogue.h"
#include "scene/scene.h"

namespace reader {

namespace {

// Hadith whose first Arabic page empties the texture cache when it is created.
constexpr int hadith_releasing_textures = 22;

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
double bottom_margin(const core::Services& s, int hadith, bool english) {
    if (english && hadith == 4) return hadith4_english_margin;
    return image_height(s, "base");
}

// The favourite control shows whether hadith N is a favourite.
void sync_favourite_control(scene::Scene& scene, const core::AppState& state, int hadith) {
    if (state.favourite(hadith) == 1) {
        scene.change_kind_all("btn_favourite", "btn_favourite_1");
    } else {
        scene.change_kind_all("btn_favourite_1", "btn_favourite");
    }
}

// A page in parts that slides in follows the finger up and down; dragged
// far enough, it would pass above or below the stopper waiting for it and
// slide on for ever. While it slides the stoppers keep level with it.
void keep_stoppers_level(scene::Scene& scene, const scene::Element& page) {
    if (page.speed == 0) return;
    for (scene::Element* stopper : scene.all_of("stopper")) stopper->y = page.y;
}

// The drag-scroll of a page in parts, on its first part. At rest `temp_y`
// equals the page's y; while a touch is down it holds the distance from the
// page's top to the touch point.
void add_drag_scroll(scene::Behaviour& first, core::Services* s, const content::HadithRecord& record,
                     bool english) {
    const int hadith = record.number;
    const std::vector<std::string>& parts = english ? record.english_parts : record.arabic_parts;
    first.pressed_anywhere.push_back([](scene::Scene& scene, scene::Element& self) {
        self.field("drag") = 1;
        self.field("temp_y") = scene.touch_y() - self.field("temp_y");
    });
    first.every_frame.push_back([](scene::Scene& scene, scene::Element& self) {
        if (self.field("drag") == 1) {
            self.y = scene.touch_y() - self.field("temp_y");
            keep_stoppers_level(scene, self);
        }
    });
    first.released_anywhere.push_back([s, hadith, parts, english](scene::Scene& scene, scene::Element& self) {
        self.field("drag") = 0;
        double& anchor = self.field("temp_y");
        anchor = scene.touch_y() - anchor;
        // The page rests where the finger left it, also when the release point
        // differs from the last point a frame followed.
        self.y = anchor;
        if (self.y > 0) {
            self.x = 0;
            self.y = 0;
            anchor = 0;
        }
        const double total = heights_above(*s, parts, parts.size());
        const double end_limit = scene.height() - bottom_margin(*s, hadith, english);
        if (self.y + total < end_limit) {
            self.x = 0;
            self.y = end_limit - total;
            anchor = self.y;
        }
        keep_stoppers_level(scene, self);
    });
}

// A lower part takes its place below the part it hangs from every frame, and
// removes itself once that part is gone.
void add_follow(scene::Behaviour& lower, core::Services* s, const std::vector<std::string>& parts,
                std::size_t index, bool follow_x) {
    const std::string first_kind = parts.front();
    const std::string above_kind = parts[index - 1];
    lower.every_frame.push_back(
        [s, parts, index, follow_x, first_kind, above_kind](scene::Scene& scene, scene::Element& self) {
            const scene::Element* above = scene.find(above_kind);
            const scene::Element* first = scene.find(first_kind);
            if (!above || !first) {
                scene.remove(self);
                return;
            }
            if (follow_x) self.x = first->x;
            self.y = first->y + heights_above(*s, parts, index);
        });
}

void register_arabic(scene::BehaviourRegistry& registry, core::Services* s, const content::HadithRecord& record) {
    const int n = record.number;
    const bool multi = record.arabic_parts.size() > 1;
    scene::Behaviour& first = registry.of(record.arabic_parts.front());
    first.layer = core::layer::page;
    first.created.push_back([s, n, multi, record](scene::Scene& scene, scene::Element& self) {
        core::AppState& state = s->state;
        state.hadith = n;
        state.playing = n * 100;
        if (multi) {
            if (state.just_swiped == 0) {
                self.field("temp_y") = scene.touch_y();
            } else {
                self.field("temp_y") = 0;
            }
            self.field("drag") = 0;
            scene.create(record.arabic_parts[1], self.x, self.height);
        }
        // Cleared for every incoming page, so that a page in parts created
        // later by a release starts with the touch y and rests where it is.
        state.just_swiped = 0;
        sync_favourite_control(scene, state, n);
        state.hadith_length = s->catalogue.end_countdown_frames(n, scene::Scene::frame_rate);
        state.timer = state.hadith_length;
        if (n == hadith_releasing_textures) scene.release_textures();
    });
    if (multi) add_drag_scroll(first, s, record, false);
    for (std::size_t i = 1; i < record.arabic_parts.size(); ++i) {
        scene::Behaviour& lower = registry.of(record.arabic_parts[i]);
        lower.layer = core::layer::page;
        add_follow(lower, s, record.arabic_parts, i, true);
    }
}

void register_english(scene::BehaviourRegistry& registry, core::Services* s, const content::HadithRecord& record) {
    const std::vector<std::string>& parts = record.english_parts;
    for (const std::string& part : parts) registry.of(part).layer = core::layer::page;
    if (parts.size() < 2) return;  // a one-part English page has no handler at all

    scene::Behaviour& first = registry.of(parts.front());
    first.created.push_back([](scene::Scene& scene, scene::Element& self) {
        self.field("temp_y") = scene.touch_y();
        self.field("drag") = 0;
    });
    add_drag_scroll(first, s, record, true);
    // Each part creates the one below it, at rest below the parts above.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string below = parts[i + 1];
        registry.of(parts[i]).created.push_back([s, parts, i, below](scene::Scene& scene, scene::Element&) {
            scene.create(below, 0, heights_above(*s, parts, i + 1));
        });
    }
    for (std::size_t i = 1; i < parts.size(); ++i) add_follow(registry.of(parts[i]), s, parts, i, false);
}

}  // namespace

void register_pages(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    for (const content::HadithRecord& record : services.catalogue.all()) {
        register_arabic(registry, s, record);
        register_english(registry, s, record);
    }

    // A stopper halts the first Arabic part that has moved past the edge and
    // puts it back at exactly x = 0 before the frame is drawn; it serves once.
    const content::Catalogue* catalogue = &services.catalogue;
    registry.of("stopper").overlaps.push_back(
        {[catalogue](const std::string& kind) { return catalogue->hadith_of_arabic_first_part(kind) != 0; },
         [](scene::Scene& scene, scene::Element& self, scene::Element& page) {
             page.speed = 0;
             page.x = 0;
             page.y = 0;
             scene.remove(self);
         }});
}

}  // namespace reader
