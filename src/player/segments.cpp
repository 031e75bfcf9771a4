// Segment stepping with previous and next, and the segment overlays that mark
// the words being recited: one overlay behaviour for all of them, driven by
// the catalogue's overlay rules and the content pack's overlay parts.
#include <string>

#include "bar/bar.h"
#include "player/parts.h"
#include "player/player.h"

namespace player {

namespace {

// Steps one segment back (-1) or on (+1) when the position allows it.
void step(scene::Scene& scene, core::Services& s, int delta) {
    core::AppState& state = s.state;
    const int n = state.hadith;
    if (!content::Catalogue::valid(n)) return;
    const bool in_range = delta < 0 ? state.playing > s.catalogue.first_segment_id(n)
                                    : state.playing < s.catalogue.last_segment_id(n);
    if (!in_range) return;
    state.playing += delta;
    bar::apply(scene, bar::Mode::sounding, state);
    // With loop off the disarmed timer keeps the end countdown away from the
    // reset window while the segment loops.
    state.timer = state.loop ? state.hadith_length : timer_disarmed;
    remove_segment_overlays(scene, s.catalogue, n);
    s.sound.stop_all();
    state.paused = false;
    state.audio_playing = true;
    // Overlay images are drawn in their page's coordinates, so (0, 0) is where
    // a resting page lies.
    scene.create(content::segment_overlay(state.playing), 0, 0);
    s.sound.play(state.playing, core::sound_priority, true);
}

// The overlay takes the y of the page part its words lie on; x stays 0.
scene::Handler follow_part(const std::string& part) {
    return [part](scene::Scene& scene, scene::Element& self) {
        if (const scene::Element* page = scene.find(part)) self.y = page->y;
    };
}

void define_overlay(scene::BehaviourRegistry& registry, const core::Services& s, const content::HadithRecord& record,
                    int segment_id) {
    const std::string name = content::segment_overlay(segment_id);
    scene::Behaviour& overlay = registry.define(name, core::layer::overlay);
    std::string part;
    if (const content::OverlayRule* rule = record.overlay_rule(segment_id)) {
        if (rule->releases_textures)
            overlay.on(scene::Event::created, [](scene::Scene& scene, scene::Element&) { scene.release_textures(); });
        if (rule->follows_part >= 0) part = record.arabic_parts[static_cast<std::size_t>(rule->follows_part)];
    } else if (record.arabic_parts.size() > 1) {
        // The other overlays of a page in parts stay on the part the content
        // pack names for them.
        part = s.content.overlay_part(name);
    }
    if (!part.empty()) overlay.on(scene::Event::every_frame, follow_part(part));
}

}  // namespace

void remove_segment_overlays(scene::Scene& scene, const content::Catalogue& catalogue, int hadith) {
    const content::HadithRecord* record = catalogue.find(hadith);
    if (!record) return;
    for (int k = 1; k <= record->segments; ++k)
        scene.remove_kind(content::segment_overlay(content::segment_id(hadith, k)));
}

void register_segments(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;
    registry.of(bar::kind::btn_play_previous)
        .on(scene::Event::pressed_on, [s](scene::Scene& scene, scene::Element&) { step(scene, *s, -1); });
    registry.of(bar::kind::btn_play_next)
        .on(scene::Event::pressed_on, [s](scene::Scene& scene, scene::Element&) { step(scene, *s, +1); });

    for (const content::HadithRecord& record : services.catalogue.all()) {
        for (int k = 1; k <= record.segments; ++k)
            define_overlay(registry, services, record, content::segment_id(record.number, k));
    }
}

}  // namespace player
