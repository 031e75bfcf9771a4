// The intro screen, scrolled by dragging, and the contact screen with its web link.
#include "core/intro_contact.h"

#include "scene/scene.h"

namespace core {

namespace {

using scene::Element;
using scene::Scene;

// Height of the lower intro part, or 0 when it is not there.
double lower_height(const Scene& scene) {
    const Element* lower = scene.find("intro_pg2");
    return lower ? lower->height : 0;
}

// Height of the bottom bar that bounds the scrolling, or 0 without one.
double base_height(const Scene& scene) {
    const Element* base = scene.find("base");
    return base ? base->height : 0;
}

// After a drag: the top never comes below the screen's top, then the end of
// the lower part never rises above the bar. The second rule wins when the
// text is shorter than the space above the bar.
void apply_limits(Scene& scene, Element& page) {
    double& anchor = page.field("temp_y");
    if (page.y > 0) {
        page.y = 0;
        anchor = 0;
    }
    const double total = page.height + lower_height(scene);
    const double floor = scene.height() - base_height(scene);
    if (page.y + total < floor) {
        page.y = floor - total;
        anchor = page.y;
    }
}

}  // namespace

void register_intro_contact(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    // Between drags temp_y is the page's y; while a touch is down it is the
    // distance from the page's top to the finger.
    scene::Behaviour& upper = registry.of("intro_pg1");
    upper.layer = layer::page;
    upper.created.push_back([](Scene& scene, Element& e) {
        e.field("temp_y") = 0;
        e.field("drag") = 0;
        scene.create("intro_pg2", 0, e.height);
    });
    upper.every_frame.push_back([](Scene& scene, Element& e) {
        if (e.field("drag") == 1) e.y = scene.touch_y() - e.field("temp_y");
    });
    upper.pressed_anywhere.push_back([](Scene& scene, Element& e) {
        e.field("drag") = 1;
        e.field("temp_y") = scene.touch_y() - e.field("temp_y");
    });
    upper.released_anywhere.push_back([](Scene& scene, Element& e) {
        e.field("drag") = 0;
        e.field("temp_y") = scene.touch_y() - e.field("temp_y");
        // The page rests where the lifting finger puts it, so the anchor and
        // the page's y agree until the next press.
        e.y = e.field("temp_y");
        apply_limits(scene, e);
    });
    upper.back_key.push_back([](Scene& scene, Element&) { scene.go_to("menu"); });

    scene::Behaviour& lower = registry.of("intro_pg2");
    lower.layer = layer::page;
    lower.every_frame.push_back([](Scene& scene, Element& e) {
        const Element* top = scene.find("intro_pg1");
        if (!top) {
            scene.remove(e);
            return;
        }
        e.y = top->y + top->height;
    });

    registry.of("contact_text").back_key.push_back([](Scene& scene, Element&) { scene.go_to("menu"); });
    // The platform checks the address before anything is started; a refusal
    // leaves the app as it is.
    registry.of("fb_icon").layer = layer::control;
    registry.of("fb_icon").released_on.push_back(
        [s](Scene&, Element&) { s->system.open_url(s->contact_url); });
}

}  // namespace core
