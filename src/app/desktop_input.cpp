#include "app/desktop_input.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "bar/kinds.h"
#include "content/rules.h"
#include "menu/intro_contact.h"
#include "reader/kinds.h"
#include "reader/pages.h"
#include "reader/swipe.h"

namespace app {

namespace {

using platform::InputEvent;
using platform::Key;
using Type = platform::InputEvent::Type;

InputEvent touch(Type type, double x, double y) { return {type, x, y}; }

// The bar controls a key taps, the first active one of them: Space plays,
// resumes or pauses (play and resume are one control; at most one of it and
// pause is active but while a favourite is handed over, when play comes
// first), a media control taps the control of its name. None for any other
// key, or when none of its controls is active.
const scene::Element* control_to_tap(const scene::Scene& scene, Key key) {
    struct Taps {
        Key key;
        std::array<std::string_view, 2> controls;
    };
    static constexpr Taps taps[] = {
        {Key::play_pause, {bar::kind::btn_play_all, bar::kind::pause}},
        {Key::play, {bar::kind::btn_play_all}},
        {Key::pause, {bar::kind::pause}},
        {Key::stop, {bar::kind::stop}},
        {Key::previous_segment, {bar::kind::btn_play_previous}},
        {Key::next_segment, {bar::kind::btn_play_next}},
    };
    for (const Taps& t : taps) {
        if (t.key != key) continue;
        for (std::string_view kind : t.controls) {
            if (kind.empty()) continue;
            if (const scene::Element* control = scene.find(kind)) return control;
        }
    }
    return nullptr;
}

}  // namespace

double page_area_bottom(const scene::Scene& scene) {
    const scene::Element* bar = scene.find(bar::kind::base);
    return bar && bar->y > 0 && bar->y <= scene.height() ? bar->y : scene.height();
}

void DesktopInput::add(const InputEvent& e) {
    double notches = e.notches;
    if (e.type == Type::key && e.key == Key::scroll_up) notches = 1;
    if (e.type == Type::key && e.key == Key::scroll_down) notches = -1;
    if (e.type == Type::wheel || e.key == Key::scroll_up || e.key == Key::scroll_down) {
        if (!std::isfinite(notches)) return;
        const double px = notches * wheel_step;
        if (!waiting_.empty() && waiting_.back().wheel) {
            waiting_.back().px += px;
        } else {
            waiting_.push_back({true, px});
        }
        return;
    }
    if (e.type != Type::key) return;
    if (std::count_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return !w.wheel; }) >=
        static_cast<long>(max_waiting_keys))
        return;
    waiting_.push_back({false, 0, e.key});
}

void DesktopInput::add_tap(std::string_view kind) {
    if (std::count_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return !w.wheel; }) >=
        static_cast<long>(max_waiting_keys))
        return;
    Waiting w;
    w.kind = std::string(kind);
    waiting_.push_back(std::move(w));
}

bool DesktopInput::let_through(const InputEvent& e, scene::Scene& scene) {
    if (e.type == Type::move) return gesture_ == Gesture::none;
    finish(scene);
    if (e.type == Type::press) {
        touch_down_ = true;
        waiting_.clear();
        fraction_ = 0;
    }
    if (e.type == Type::release) touch_down_ = false;
    return true;
}

void DesktopInput::finish(scene::Scene& scene) {
    if (gesture_ == Gesture::steps) scene.queue_input(steps_.back());
    if (gesture_ == Gesture::scroll) scene.queue_input(touch(Type::release, scroll_.x, scroll_.touch_y));
    steps_.clear();
    gesture_ = Gesture::none;
}

void DesktopInput::feed(scene::Scene& scene) {
    if (touch_down_) {
        waiting_.clear();
        return;
    }
    if (gesture_ == Gesture::steps) {
        scene.queue_input(steps_.front());
        steps_.pop_front();
        if (steps_.empty()) gesture_ = Gesture::none;
        return;
    }
    if (gesture_ == Gesture::scroll) {
        scroll_frame(scene);
        return;
    }
    while (!waiting_.empty()) {
        const Waiting w = waiting_.front();
        waiting_.pop_front();
        if (!w.kind.empty()) {
            const scene::Element* element = scene.find(w.kind);
            if (!element) continue;
            start_tap(scene, *element);
            return;
        }
        if (w.wheel ? start_scroll(scene, w.px) : start_key(scene, w.key)) return;
    }
}

double DesktopInput::whole_px(double px) {
    const double total = fraction_ + px;
    const double whole = std::trunc(total);
    fraction_ = total - whole;
    return whole;
}

bool DesktopInput::start_scroll(scene::Scene& scene, double px) {
    reader::ScrollablePage page = reader::scrollable_page(scene, s_);
    if (!page.first) page = menu::scrollable_intro(scene);
    const double move = whole_px(px);
    // Nothing to scroll, or the page already at its limit that way: no
    // gesture at all, and nothing kept for later.
    if (!page.first) {
        fraction_ = 0;
        return false;
    }
    // Less than a pixel waits for more.
    if (move == 0) return false;
    const double y0 = page.first->y;
    const double target = std::clamp(y0 + move, page.lowest, page.highest);
    if (target == y0) {
        fraction_ = 0;
        return false;
    }
    const double bottom = page_area_bottom(scene);
    Scroll g;
    g.x = std::floor(scene.width() / 2.0);
    g.press_y = g.touch_y = std::floor(bottom / 2);
    g.page_y0 = y0;
    g.target = target;
    g.lowest = page.lowest;
    g.highest = page.highest;
    g.top = 1;
    g.bottom = bottom - 2;
    if (g.bottom <= g.top || scene.touchable_at(g.x, g.press_y)) return false;
    scroll_ = g;
    gesture_ = Gesture::scroll;
    scene.queue_input(touch(Type::press, g.x, g.press_y));
    return true;
}

void DesktopInput::scroll_frame(scene::Scene& scene) {
    Scroll& g = scroll_;
    auto lift = [&] {
        scene.queue_input(touch(Type::release, g.x, g.touch_y));
        gesture_ = Gesture::none;
    };
    if (g.at_edge) return lift();
    // Wheel input that came meanwhile goes on with the same drag.
    while (!waiting_.empty() && waiting_.front().wheel) {
        g.target = std::clamp(g.target + whole_px(waiting_.front().px), g.lowest, g.highest);
        waiting_.pop_front();
        g.still_frames = 0;
    }
    const double page_y = g.page_y0 + (g.touch_y - g.press_y);
    const double left = g.target - page_y;
    if (left == 0) {
        // Held still a few frames, unless a key waits for its turn.
        if (++g.still_frames <= scroll_hold_frames && waiting_.empty()) return;
        return lift();
    }
    const double wanted = g.touch_y + (std::abs(left) <= scroll_glide_px ? left : std::round(left / 2));
    const double next = std::clamp(wanted, g.top, g.bottom);
    // The finger never comes onto a control on its way.
    if (scene.touchable_at(g.x, next)) return lift();
    if (next != wanted) {
        g.at_edge = true;
        // The rest of the way is the next drag's, from the middle again.
        waiting_.push_front({true, g.target - (g.page_y0 + (next - g.press_y))});
    }
    g.touch_y = next;
    g.still_frames = 0;
    scene.queue_input(touch(Type::move, g.x, next));
}

bool DesktopInput::start_key(scene::Scene& scene, Key key) {
    const double w = scene.width();
    const double y = std::floor(page_area_bottom(scene) / 2);
    if (key == Key::previous || key == Key::next) {
        // As the swipe controller tests it: a hadith shown, no page on its way
        // in, a neighbour that way.
        const int n = s_.state.hadith;
        const bool previous = key == Key::previous;
        if (!scene.exists(reader::kind::swipe_controller) || !content::Catalogue::valid(n) ||
            n == (previous ? content::first_hadith : content::last_hadith) ||
            reader::page_sliding_in(scene, s_.catalogue))
            return false;
        // The previous hadith is a swipe to the right: the finger moves right.
        const double from = std::floor(w / 2) + (previous ? -1 : 1) * reader::swipe_distance;
        const double to = std::floor(w / 2) - (previous ? -1 : 1) * reader::swipe_distance;
        if (from < 0 || to < 0 || from >= w || to >= w || scene.touchable_at(from, y) || scene.touchable_at(to, y))
            return false;
        steps_ = {touch(Type::press, from, y), touch(Type::move, to, y), touch(Type::release, to, y)};
    } else if (const scene::Element* control = control_to_tap(scene, key)) {
        start_tap(scene, *control);
        return true;
    } else {
        return false;
    }
    gesture_ = Gesture::steps;
    scene.queue_input(steps_.front());
    steps_.pop_front();
    return true;
}

void DesktopInput::start_tap(scene::Scene& scene, const scene::Element& element) {
    const double x = element.x + element.width / 2.0, y = element.y + element.height / 2.0;
    steps_ = {touch(Type::press, x, y), touch(Type::release, x, y)};
    gesture_ = Gesture::steps;
    scene.queue_input(steps_.front());
    steps_.pop_front();
}

}  // namespace app
