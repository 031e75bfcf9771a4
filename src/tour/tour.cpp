// The first-use tour: a pointer and a caption per player control, one step per release.
#include "tour/tour.h"

#include <algorithm>

#include "scene/scene.h"

namespace tour {

namespace {

using scene::Element;
using scene::Scene;

constexpr double fade_step = 0.02;
constexpr double glide_speed = 15;
constexpr double leave_speed = 60;
// The loop caption stands this much lower, relative to the pointer, than the others.
constexpr double loop_caption_drop = 6;
constexpr int last_step = 7;

const char* const captions[] = {"tool_tip_loop", "tool_tip_play", "tool_tip_previous",
                                "tool_tip_next", "tool_tip_stop", "tool_tip_pause"};

// A control the pointer aims at, active or not: the pointer only reads its place.
const Element* control(const Scene& scene, const char* kind) {
    if (const Element* e = scene.find(kind)) return e;
    for (const Element* e : scene.elements()) {
        if (e->kind() == kind) return e;
    }
    return nullptr;
}

// Where the pointer stops in steps 2 to 6: x of its target and the y it takes.
struct Target {
    double x;
    double y;
};

bool target_of(const Scene& scene, int step, Target& out) {
    // Step 2 aims left of previous (the middle of play); the others at the
    // middle of the control they name.
    static const struct {
        const char* kind;
        double half_widths;
    } table[] = {{"btn_play_previous", -0.5}, {"btn_play_previous", 0.5}, {"btn_play_next", 0.5},
                 {"stop_faded", 0.5},         {"pause_faded", 0.5}};
    if (step < 2 || step > 6) return false;
    const auto& row = table[step - 2];
    const Element* e = control(scene, row.kind);
    if (!e) return false;
    out = {e->x + e->width * row.half_widths, e->y};
    return true;
}

void fade_in(Element& e) { e.opacity = std::min(e.opacity + fade_step, 1.0); }

void start_tour(Scene& scene) {
    const Element* play = control(scene, "btn_play_all");
    if (!play) return;
    Element* pointer = scene.create("tool_tip_pointer", play->x - play->width / 2.0, play->y);
    const double hp = pointer->height;
    scene.create("tool_tip_loop", scene.width() / 2.0, play->y - (hp - loop_caption_drop));
}

// One step on per release; the caption changes, the pointer glides on.
void advance(Scene& scene, Element& pointer) {
    double& step = pointer.field("pointer_position");
    const int from = static_cast<int>(step);
    if (from >= last_step) return;
    if (from == last_step - 1) {
        pointer.speed = leave_speed;
        pointer.direction = 0;
        for (Element* caption : scene.all_of("tool_tip_pause")) {
            caption->speed = leave_speed;
            caption->direction = 0;
        }
        step = last_step;
        return;
    }
    scene.remove_kind(captions[from - 1]);
    scene.create(captions[from], scene.width() / 2.0, pointer.y - pointer.height);
    pointer.speed = glide_speed;
    pointer.direction = 0;
    step = from + 1;
}

void stop_at_target(Scene& scene, Element& pointer) {
    Target t{};
    if (!target_of(scene, static_cast<int>(pointer.field_or("pointer_position", 1)), t)) return;
    if (pointer.x < t.x) return;
    pointer.speed = 0;
    pointer.x = t.x;
    pointer.y = t.y;
}

}  // namespace

void register_tour(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    // Runs after the reader's own creation handler of the swipe controller.
    registry.of("swipe_controller").created.push_back([s](Scene& scene, Element&) {
        if (s->state.tool_tip == 1) start_tour(scene);
    });

    scene::Behaviour& pointer = registry.of("tool_tip_pointer");
    pointer.layer = core::layer::tour;
    pointer.created.push_back([](Scene&, Element& e) {
        e.opacity = 0;
        e.field("pointer_position") = 1;
    });
    pointer.every_frame.push_back([](Scene& scene, Element& e) {
        fade_in(e);
        stop_at_target(scene, e);
    });
    pointer.released_anywhere.push_back([](Scene& scene, Element& e) { advance(scene, e); });
    pointer.left_screen.push_back([](Scene& scene, Element& e) { scene.remove(e); });

    for (const char* caption : captions) registry.of(caption).layer = core::layer::tour;
    scene::Behaviour& loop_caption = registry.of("tool_tip_loop");
    loop_caption.created.push_back([](Scene&, Element& e) { e.opacity = 0; });
    loop_caption.every_frame.push_back([](Scene&, Element& e) { fade_in(e); });

    // The tour is done once the pause caption has wholly left the screen: the
    // real translation control takes the decoy's place at once.
    registry.of("tool_tip_pause").left_screen.push_back([s](Scene& scene, Element& e) {
        scene.change_kind_all("eng_trans_decoy", "eng_trans");
        s->state.tool_tip = 0;
        s->settings.save_tour_done();
        scene.remove(e);
    });
}

}  // namespace tour
