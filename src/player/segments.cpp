// One step handler for previous and next, and one overlay behaviour driven
// by a small table and the content pack's overlay parts.
#include "player/segments.h"

#include <string>

#include "content/catalogue.h"
#include "player/recitation.h"
#include "reader/reader_ops.h"
#include "scene/scene.h"

namespace player {

namespace {

// Overlays with fixed handlers: whether their creation empties the texture
// cache, and the page part whose y they take every frame ("" = none).
struct FixedOverlay {
    int segment_id;
    bool drops_textures;
    const char* part;
};

constexpr FixedOverlay fixed_overlays[] = {
    {101, true, ""},
    {201, false, "hadith02_pg1_ar"},
    {210, false, "hadith02_pg2_ar"},
    {2401, true, "hadith24_pg1_ar"},
    {2402, false, "hadith24_pg1_ar"},
    {2410, false, "hadith24_pg2_ar"},
    {2901, true, "hadith29_pg1_ar"},
    {2902, false, "hadith29_pg1_ar"},
    {2912, false, "hadith29_pg2_ar"},
};

const FixedOverlay* fixed_overlay(int segment_id) {
    for (const FixedOverlay& f : fixed_overlays) {
        if (f.segment_id == segment_id) return &f;
    }
    return nullptr;
}

// Steps one segment back (-1) or on (+1) when the position allows it.
void step(scene::Scene& scene, core::Services& s, int delta) {
    core::AppState& state = s.state;
    const int n = state.hadith;
    if (!content::Catalogue::valid(n)) return;
    const bool in_range = delta < 0 ? state.playing > s.catalogue.first_segment_id(n)
                                    : state.playing < s.catalogue.last_segment_id(n);
    if (!in_range) return;
    state.playing += delta;
    set_sounding(scene);
    // With loop off the disarmed timer keeps the end countdown away from the
    // reset window while the segment loops.
    state.timer = state.loop == 1 ? state.hadith_length : timer_disarmed;
    reader::remove_segment_overlays(scene, s.catalogue, n);
    s.sound.stop_all();
    state.paused = 0;
    state.audio_playing = 1;
    // Overlay images are drawn in their page's coordinates, so (0, 0) is where
    // a resting page lies.
    scene.create(content::segment_overlay(state.playing), 0, 0);
    s.sound.play(state.playing, core::sound_priority, true);
}

// The overlay takes the y of the page part its words lie on; x stays 0.
void follow_part(scene::Behaviour& overlay, const std::string& part) {
    overlay.every_frame.push_back([part](scene::Scene& scene, scene::Element& self) {
        if (const scene::Element* page = scene.find(part)) self.y = page->y;
    });
}

}  // namespace

void register_segments(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    registry.of("btn_play_previous").pressed_on.push_back(
        [s](scene::Scene& scene, scene::Element&) { step(scene, *s, -1); });
    registry.of("btn_play_next").pressed_on.push_back(
        [s](scene::Scene& scene, scene::Element&) { step(scene, *s, +1); });

    for (const content::HadithRecord& record : services.catalogue.all()) {
        for (int k = 1; k <= record.segments; ++k) {
            const int id = record.number * 100 + k;
            const std::string name = content::segment_overlay(id);
            scene::Behaviour& overlay = registry.of(name);
            overlay.layer = core::layer::overlay;
            if (const FixedOverlay* fixed = fixed_overlay(id)) {
                if (fixed->drops_textures)
                    overlay.created.push_back([](scene::Scene& scene, scene::Element&) { scene.release_textures(); });
                if (*fixed->part) follow_part(overlay, fixed->part);
                continue;
            }
            // The other overlays of a page in parts stay on the part the
            // content pack names for them.
            if (!services.catalogue.is_multi_part_arabic(record.number)) continue;
            const std::string& part = services.content.overlay_part(name);
            if (!part.empty()) follow_part(overlay, part);
        }
    }
}

}  // namespace player
