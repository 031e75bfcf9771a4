#include "tour/tour.h"

#include <algorithm>

#include "bar/bar.h"

namespace tour {

namespace {

using scene::Element;
using scene::Event;
using scene::Scene;

constexpr double fade_step = 0.02;
constexpr double glide_speed = 15;
constexpr double leave_speed = 60;
// The loop caption stands this much lower, relative to the pointer, than the others.
constexpr double loop_caption_drop = 6;
constexpr int last_step = 7;

// Where the pointer stops in steps 2 to 6: x of its target and the y it takes.
struct Target {
    double x;
    double y;
};

// A control the pointer aims at, active or not: the pointer only reads its place.
const Element* control(const Scene& scene, std::string_view kind) {
    if (const Element* e = scene.find(kind)) return e;
    return scene.find_any(kind);
}

bool target_of(const Scene& scene, int step, Target& out) {
    // Step 2 aims left of previous (the middle of play); the others at the
    // middle of the control they name.
    static const struct {
        std::string_view kind;
        double half_widths;
    } table[] = {{bar::kind::btn_play_previous, -0.5},
                 {bar::kind::btn_play_previous, 0.5},
                 {bar::kind::btn_play_next, 0.5},
                 {bar::kind::stop_faded, 0.5},
                 {bar::kind::pause_faded, 0.5}};
    if (step < 2 || step > 6) return false;
    const auto& row = table[step - 2];
    const Element* e = control(scene, row.kind);
    if (!e) return false;
    out = {e->x + e->width * row.half_widths, e->y};
    return true;
}

void fade_in(Element& e) { e.opacity = std::min(e.opacity + fade_step, 1.0); }

// One step on per release; the caption changes, the pointer glides on.
void advance(Scene& scene, Element& pointer) {
    int& step = pointer.data<Step>().pointer_position;
    const int from = step;
    if (from >= last_step) return;
    if (from == last_step - 1) {
        pointer.speed = leave_speed;
        pointer.direction = 0;
        for (Element* caption : scene.all_of(kind::tool_tip_pause)) {
            caption->speed = leave_speed;
            caption->direction = 0;
        }
        step = last_step;
        return;
    }
    scene.remove_kind(kind::captions[static_cast<std::size_t>(from - 1)]);
    scene.create(kind::captions[static_cast<std::size_t>(from)], scene.width() / 2.0, pointer.y - pointer.height);
    pointer.speed = glide_speed;
    pointer.direction = 0;
    step = from + 1;
}

void stop_at_target(Scene& scene, Element& pointer) {
    Target t{};
    if (!target_of(scene, pointer.data<Step>().pointer_position, t)) return;
    if (pointer.x < t.x) return;
    pointer.speed = 0;
    pointer.x = t.x;
    pointer.y = t.y;
}

// The pause caption has wholly left the screen: the real translation control
// takes the decoy's place at once, and the tour is off for good.
void end(Scene& scene, Element& caption, core::Services& s) {
    bar::use_real_translation_control(scene);
    s.state.tool_tip = false;
    s.settings.save_tour_done();
    scene.remove(caption);
}

}  // namespace

void start_if_due(Scene& scene, const core::AppState& state) {
    if (!state.tool_tip) return;
    const Element* play = control(scene, bar::kind::btn_play_all);
    if (!play) return;
    Element* pointer = scene.create(kind::tool_tip_pointer, play->x - play->width / 2.0, play->y);
    const double hp = pointer->height;
    scene.create(kind::tool_tip_loop, scene.width() / 2.0, play->y - (hp - loop_caption_drop));
}

void cut_short(Scene& scene) {
    scene.remove_kind(kind::tool_tip_pointer);
    for (std::string_view caption : kind::captions) scene.remove_kind(caption);
}

void register_tour(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    registry.define(kind::tool_tip_pointer, core::layer::tour)
        .on(Event::created,
            [](Scene&, Element& e) {
                e.opacity = 0;
                e.data<Step>().pointer_position = 1;
            })
        .on(Event::every_frame,
            [](Scene& scene, Element& e) {
                fade_in(e);
                stop_at_target(scene, e);
            })
        .on(Event::released_anywhere, [](Scene& scene, Element& e) { advance(scene, e); })
        .on(Event::left_screen, [](Scene& scene, Element& e) { scene.remove(e); });

    for (std::string_view caption : kind::captions) registry.define(caption, core::layer::tour);
    registry.of(kind::tool_tip_loop)
        .on(Event::created, [](Scene&, Element& e) { e.opacity = 0; })
        .on(Event::every_frame, [](Scene&, Element& e) { fade_in(e); });
    registry.of(kind::tool_tip_pause).on(Event::left_screen, [s](Scene& scene, Element& e) { end(scene, e, *s); });
}

}  // namespace tour
