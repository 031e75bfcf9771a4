#include "soak/generator.h"

#include <algorithm>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "platform/keys.h"
#include "reader/pages.h"
#include "scene/scene.h"

namespace soak {

std::uint64_t Random::next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

int Random::range(int low, int high) {
    if (high <= low) return low;
    const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(next() % span);
}

namespace {

// Elements a finger would aim at: buttons, the player and translation
// controls, the list control, the selection bar and the contact icon.
bool is_control(const std::string& kind) {
    static const char* others[] = {"pause", "stop", "eng_trans", "arabic_trans", "eng_trans_decoy",
                                   "hadith_selection", "highlight", "fb_icon"};
    if (kind.rfind("btn_", 0) == 0) return true;
    return std::find_if(std::begin(others), std::end(others), [&](const char* k) { return kind == k; }) !=
           std::end(others);
}

// Weights in tenths: 42 list buttons together weigh about as much as a few
// controls, and the ways out of the app come up less often.
int weight_of(const std::string& kind) {
    if (content::hadith_of_list_button(kind) > 0) return 2;
    if (kind == "btn_quit") return 3;
    if (kind == "btn_menu") return 6;
    if (kind == "btn_start") return 30;
    return 10;
}

}  // namespace

void EventGenerator::gap(EventList& out) {
    // Mostly nothing between the steps of one gesture, now and then a frame or two.
    if (random_.chance(30)) out.push_back(SoakEvent::wait(random_.range(1, 3)));
}

void EventGenerator::short_wait(EventList& out) { out.push_back(SoakEvent::wait(random_.range(0, 8))); }

void EventGenerator::tap_control(SoakRun& run, EventList& out) {
    const scene::Scene& sc = run.app().scene();
    std::vector<const scene::Element*> targets;
    std::vector<int> weights;
    int total = 0;
    for (const scene::Element* e : sc.elements()) {
        if (!e->active() || !e->visible || !is_control(e->kind()) || e->width <= 0 || e->height <= 0) continue;
        const double cx = e->x + e->width / 2.0, cy = e->y + e->height / 2.0;
        if (cx < 0 || cx >= sc.width() || cy < 0 || cy >= sc.height()) continue;
        targets.push_back(e);
        weights.push_back(weight_of(e->kind()));
        total += weights.back();
    }
    if (targets.empty()) return tap_anywhere(run, out);
    int pick = random_.range(1, total);
    std::size_t i = 0;
    while (pick > weights[i]) pick -= weights[i++];
    const scene::Element* e = targets[i];
    auto clamp = [](double v, int high) { return std::max(0, std::min(high - 1, static_cast<int>(v))); };
    const int x = clamp(e->x + random_.range(1, std::max(1, e->width - 2)), sc.width());
    const int y = clamp(e->y + random_.range(1, std::max(1, e->height - 2)), sc.height());
    out.push_back(SoakEvent::press(x, y));
    if (random_.chance(20)) out.push_back(SoakEvent::wait(random_.chance(80) ? random_.range(1, 5) : 40));
    out.push_back(SoakEvent::release(x, y));
}

void EventGenerator::tap_anywhere(SoakRun& run, EventList& out) {
    const scene::Scene& sc = run.app().scene();
    const int x = random_.range(0, sc.width() - 1), y = random_.range(0, sc.height() - 1);
    out.push_back(SoakEvent::press(x, y));
    gap(out);
    out.push_back(SoakEvent::release(x, y));
}

void EventGenerator::swipe(SoakRun& run, EventList& out) {
    const scene::Scene& sc = run.app().scene();
    const int x0 = random_.range(0, sc.width() - 1), y0 = random_.range(0, sc.height() - 1);
    // Lengths around the 150 px threshold come up as often as long ones.
    const int length = random_.chance(30) ? random_.range(140, 160) : random_.range(0, 700);
    // A finger stays on the screen: a swipe too long for where it started ends at the edge.
    const int x1 = std::max(0, std::min(sc.width() - 1, x0 + (random_.chance(50) ? length : -length)));
    const int y1 = std::max(0, std::min(sc.height() - 1, y0 + random_.range(-200, 200)));
    const int steps = random_.range(1, 8);
    out.push_back(SoakEvent::press(x0, y0));
    for (int s = 1; s <= steps; ++s) {
        gap(out);
        out.push_back(SoakEvent::move(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps));
    }
    out.push_back(SoakEvent::release(x1, y1));
}

void EventGenerator::vertical_drag(SoakRun& run, EventList& out) {
    const scene::Scene& sc = run.app().scene();
    // Far enough to take a page in parts wholly off the screen.
    const int reach = 1600;
    const int x0 = random_.range(0, sc.width() - 1), y0 = random_.range(0, sc.height() - 1);
    const int x1 = std::max(0, std::min(sc.width() - 1, x0 + random_.range(-40, 40)));
    const int y1 = std::max(0, std::min(sc.height() - 1, y0 + random_.range(-reach, reach)));
    const int steps = random_.range(1, 12);
    out.push_back(SoakEvent::press(x0, y0));
    for (int s = 1; s <= steps; ++s) {
        gap(out);
        out.push_back(SoakEvent::move(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps));
    }
    if (random_.chance(20)) out.push_back(SoakEvent::back());
    out.push_back(SoakEvent::release(x1, y1));
}

// Press on a control, slide the finger off it and lift it elsewhere.
void EventGenerator::slide_off_control(SoakRun& run, EventList& out) {
    EventList tap;
    tap_control(run, tap);
    if (tap.empty() || tap.front().type != SoakEvent::Type::press) return;
    const SoakEvent press = tap.front();
    const int x = std::max(0, std::min(run.app().scene().width() - 1, press.x + random_.range(-300, 300)));
    const int y = std::max(0, std::min(run.app().scene().height() - 1, press.y + random_.range(-300, 300)));
    out.push_back(press);
    out.push_back(SoakEvent::move(x, y));
    out.push_back(SoakEvent::release(x, y));
}

// Any key the app takes but full screen, which is the window's and the soak has none.
void EventGenerator::desktop_key(EventList& out) {
    int index = 0;
    do {
        index = random_.range(0, static_cast<int>(platform::desktop_keys.size()) - 1);
    } while (platform::desktop_keys[static_cast<std::size_t>(index)].key == platform::Key::full_screen);
    out.push_back(SoakEvent::desktop_key(index));
    // Now and then held: it repeats, or is pressed again at once.
    if (random_.chance(20)) {
        for (int i = random_.range(1, 4); i > 0; --i) out.push_back(SoakEvent::desktop_key(index));
    }
}

// A mouse wheel's notches, or a touchpad's stream of fractions, one a frame.
void EventGenerator::wheel(EventList& out) {
    const int sign = random_.chance(50) ? 1 : -1;
    if (random_.chance(60)) {
        out.push_back(SoakEvent::wheel(sign * random_.range(1, 12)));
        return;
    }
    for (int i = random_.range(2, 12); i > 0; --i) out.push_back(SoakEvent::wheel(sign * random_.range(1, 40) / 20.0));
}

void EventGenerator::next_action(SoakRun& run, EventList& out) {
    // The intro and contact screens are left only by the back key; do not linger there.
    const std::string& screen = run.app().scene().screen();
    if ((screen == "intro" || screen == "contact") && random_.chance(15)) {
        out.push_back(SoakEvent::back());
        return;
    }
    // A page in parts (its first part keeps a drag anchor) is what the wheel
    // scrolls: it gets turned more often while one is shown.
    const auto& elements = run.app().scene().elements();
    const bool scrollable = std::any_of(elements.begin(), elements.end(), [](const scene::Element* e) {
        return e->active() && e->data_if<reader::DragAnchor>() != nullptr;
    });
    if (scrollable && random_.chance(30)) {
        wheel(out);
        return;
    }
    // Most actions are quick, so that a run holds many of them; a long wait,
    // enough for a whole recitation to run out, comes now and then.
    const int roll = random_.range(1, 100);
    if (roll <= 36) {
        tap_control(run, out);
    } else if (roll <= 41) {
        tap_anywhere(run, out);
    } else if (roll <= 57) {
        swipe(run, out);
    } else if (roll <= 66) {
        vertical_drag(run, out);
    } else if (roll <= 69) {
        slide_off_control(run, out);
    } else if (roll <= 74) {
        out.push_back(SoakEvent::back());
    } else if (roll <= 77) {
        // A swipe and at once a drag up or down, while the new page slides in.
        swipe(run, out);
        vertical_drag(run, out);
    } else if (roll <= 81) {
        desktop_key(out);
    } else if (roll <= 84) {
        wheel(out);
    } else if (roll <= 85) {
        // A key or the wheel and at once a finger, in the middle of the gesture.
        if (random_.chance(50)) {
            desktop_key(out);
        } else {
            wheel(out);
        }
        if (random_.chance(50)) {
            tap_control(run, out);
        } else {
            vertical_drag(run, out);
        }
    } else if (roll <= 94) {
        short_wait(out);
    } else if (roll <= 99) {
        out.push_back(SoakEvent::wait(random_.range(9, 120)));
    } else {
        out.push_back(SoakEvent::wait(random_.chance(50) ? random_.range(120, 3000) : random_.range(3000, 14000)));
    }
}

}  // namespace soak
