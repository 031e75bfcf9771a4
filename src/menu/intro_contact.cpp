// The intro screen, scrolled by dragging, and the contact screen with its web link.
#include "menu/intro_contact.h"

#include "bar/kinds.h"
#include "menu/kinds.h"
#include "reader/pages.h"
#include "scene/scene.h"

namespace menu {

namespace {

using reader::DragAnchor;
using scene::Element;
using scene::Event;
using scene::Scene;

double height_of(const Scene& scene, std::string_view kind) {
    const Element* e = scene.find(kind);
    return e ? e->height : 0;
}

reader::ScrollablePage range_of(const Scene& scene, const Element& page) {
    return reader::scroll_range(page, page.height + height_of(scene, kind::intro_pg2), scene.height(),
                                height_of(scene, bar::kind::base));
}

// After a drag: the top never comes below the screen's top, then the end of
// the lower part never rises above the bar. The second rule wins when the
// text is shorter than the space above the bar.
void apply_limits(Scene& scene, Element& page, DragAnchor& anchor) {
    if (page.y > 0) {
        page.y = 0;
        anchor.temp_y = 0;
    }
    const double lowest = range_of(scene, page).lowest;
    if (page.y < lowest) {
        page.y = lowest;
        anchor.temp_y = page.y;
    }
}

}  // namespace

reader::ScrollablePage scrollable_intro(const Scene& scene) {
    const Element* page = scene.find(kind::intro_pg1);
    if (!page) return {};
    const DragAnchor* anchor = page->data_if<DragAnchor>();
    if (anchor && anchor->drag) return {};
    return range_of(scene, *page);
}

void register_intro_contact(scene::BehaviourRegistry& registry, core::Services& services) {
    core::Services* s = &services;

    // Between drags temp_y is the page's y; while a touch is down it is the
    // distance from the page's top to the finger.
    registry.define(kind::intro_pg1, core::layer::page)
        .on(Event::created,
            [](Scene& scene, Element& e) {
                e.data<DragAnchor>() = {};
                scene.create(kind::intro_pg2, 0, e.height);
            })
        .on(Event::every_frame,
            [](Scene& scene, Element& e) {
                const DragAnchor& a = e.data<DragAnchor>();
                if (a.drag) e.y = scene.touch_y() - a.temp_y;
            })
        .on(Event::pressed_anywhere,
            [](Scene& scene, Element& e) {
                DragAnchor& a = e.data<DragAnchor>();
                a.drag = true;
                a.temp_y = scene.touch_y() - a.temp_y;
            })
        .on(Event::released_anywhere,
            [](Scene& scene, Element& e) {
                DragAnchor& a = e.data<DragAnchor>();
                a.drag = false;
                a.temp_y = scene.touch_y() - a.temp_y;
                // The page rests where the lifting finger puts it, so the anchor
                // and the page's y agree until the next press.
                e.y = a.temp_y;
                apply_limits(scene, e, a);
            })
        .on(Event::back_key, [](Scene& scene, Element&) { scene.go_to(content::screen::menu); });

    registry.define(kind::intro_pg2, core::layer::page).on(Event::every_frame, [](Scene& scene, Element& e) {
        const Element* top = scene.find(kind::intro_pg1);
        if (!top) {
            scene.remove(e);
            return;
        }
        e.y = top->y + top->height;
    });

    registry.define(kind::contact_text, core::layer::page)
        .on(Event::back_key, [](Scene& scene, Element&) { scene.go_to(content::screen::menu); });
    // The platform checks the address before anything is started; a refusal
    // leaves the app as it is. Without an address the icon opens nothing.
    registry.define(kind::fb_icon, core::layer::control).on(Event::released_on, [s](Scene&, Element&) {
        if (!s->contact_url.empty()) s->system.open_url(s->contact_url);
    });

    registry.require_in_layout(content::screen::intro, kind::intro_pg1);
    // The bar's height bounds the scrolling.
    registry.require_in_layout(content::screen::intro, bar::kind::base);
    registry.require_in_layout(content::screen::contact, kind::contact_text);
    registry.require_in_layout(content::screen::contact, kind::fb_icon);
}

}  // namespace menu
