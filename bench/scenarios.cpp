// The benchmark states, driven through the app's own input queue.
#include "scenarios.h"

#include <cmath>

#include "content/catalogue.h"

namespace bench {

using Type = platform::InputEvent::Type;

void Driver::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}
void Driver::queue(Type type, double x, double y) { app_.queue_input({type, x, y}); }
void Driver::press(double x, double y) {
    queue(Type::press, x, y);
    frame();
}
void Driver::move(double x, double y) {
    queue(Type::move, x, y);
    frame();
}
void Driver::release(double x, double y) {
    queue(Type::release, x, y);
    frame();
}
void Driver::tap(double x, double y) {
    press(x, y);
    release(x, y);
}
bool Driver::tap(const std::string& kind) {
    scene::Element* e = app_.scene().find(kind);
    if (!e) return false;
    tap(e->x + e->width / 2.0, e->y + e->height / 2.0);
    return true;
}

namespace {

// A triangle wave between lo and hi over `period` frames.
double triangle(int i, int period, double lo, double hi) {
    const int half = period / 2;
    const int t = i % period;
    const double f = t < half ? double(t) / half : double(period - t) / half;
    return lo + (hi - lo) * f;
}

bool to_reader(Driver& d) {
    if (d.app().scene().screen() != "menu") return false;
    if (!d.tap("btn_start")) return false;
    d.frames(1);
    return d.app().scene().screen() == "reader";
}

// Opens hadith N from the list and runs the opening countdown.
bool open_hadith(Driver& d, int hadith) {
    if (!to_reader(d)) return false;
    if (!d.tap(content::list_button(hadith))) return false;
    d.frames(30);
    return d.app().state().hadith == hadith && d.app().scene().exists("swipe_controller");
}

// Lifts the finger until the tour has walked through its steps and left, so
// that later releases find the same screen every cycle.
bool finish_tour(Driver& d) {
    auto& s = d.app().scene();
    for (int i = 0; i < 10 && s.exists("tool_tip_pointer"); ++i) d.tap(360, 600);
    for (int i = 0; i < 60 && s.exists("tool_tip_pause"); ++i) d.frames(1);
    return !s.exists("tool_tip_pointer") && !s.exists("tool_tip_pause");
}

// The page part is shown at rest at x = 0.
bool resting(Driver& d, const std::string& kind) {
    const scene::Element* e = d.app().scene().find(kind);
    return e && e->speed == 0 && e->x == 0;
}

// The middle of the first list column, where the finger slides.
constexpr double list_x = 24 + 108;
constexpr double list_top = 126;
constexpr double list_bottom = 96 + 64 * 13 + 30;

std::vector<Scenario> make_scenarios() {
    std::vector<Scenario> out;

    Scenario list;
    list.name = "list_slide";
    list.description = "list, finger sliding over it, title banner";
    list.cycle = 128;
    list.enter = [](Driver& d) {
        if (!to_reader(d)) return false;
        d.press(list_x, list_top);
        return d.app().state().btn_pressed == 1;
    };
    list.step = [](Driver& d, int i) { d.queue(Type::move, list_x, triangle(i, 128, list_top, list_bottom)); };
    list.check = [](Driver& d, int) { return d.app().state().btn_pressed >= 1 && d.app().state().btn_pressed <= 14; };
    out.push_back(list);

    Scenario drag;
    drag.name = "hadith24_drag";
    drag.description = "hadith 24 dragged, overlay 2401 following, tour running";
    drag.cycle = 120;
    drag.enter = [](Driver& d) {
        if (!open_hadith(d, 24)) return false;
        if (!d.tap("btn_play_next")) return false;
        d.press(360, 500);
        auto& s = d.app().scene();
        return s.exists("highlight2401") && s.exists("tool_tip_pointer");
    };
    // Up by as much as 400 px and back: the page, its lower part and the overlay move.
    drag.step = [](Driver& d, int i) { d.queue(Type::move, 360, triangle(i, 120, 500, 100)); };
    drag.check = [](Driver& d, int) {
        auto& s = d.app().scene();
        return s.exists("highlight2401") && s.exists("tool_tip_pointer") && s.exists("hadith24_pg2_ar");
    };
    out.push_back(drag);

    Scenario swipe;
    swipe.name = "swipe";
    swipe.description = "swipe 23 -> 24 and back, slides in flight (tour done)";
    swipe.cycle = 28;
    swipe.enter = [](Driver& d) { return open_hadith(d, 23) && finish_tour(d); };
    swipe.step = [](Driver& d, int i) {
        switch (i % 28) {
        case 0: d.queue(Type::press, 620, 600); break;
        case 1: d.queue(Type::move, 400, 600); break;
        case 2: d.queue(Type::release, 200, 600); break;  // to the next hadith
        case 14: d.queue(Type::press, 100, 600); break;
        case 15: d.queue(Type::move, 350, 600); break;
        case 16: d.queue(Type::release, 600, 600); break;  // back to the previous one
        default: break;
        }
    };
    // Hadith 24 is in once its slide has ended, 23 again at the end of the cycle.
    swipe.check = [](Driver& d, int i) {
        const int h = d.app().state().hadith;
        if (i == 13) return h == 24 && resting(d, "hadith24_pg1_ar");
        if (i == 27) return h == 23 && resting(d, "hadith23_ar");
        return h == 23 || h == 24;
    };
    out.push_back(swipe);
    return out;
}

}  // namespace

std::vector<Scenario> scenarios() { return make_scenarios(); }

}  // namespace bench
