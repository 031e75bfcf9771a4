// Desktop input made into the touches a finger would make, so that every
// rule of the touch screen holds for it: the wheel and the touchpad drag the
// shown page up and down, the arrow and page keys swipe to the previous or
// next hadith, Space taps the active play, resume or pause control, the
// desktop's media controls tap the bar control of their name. A
// gesture reaches the scene one event a frame, as a finger's would.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "core/services.h"
#include "platform/input.h"
#include "scene/scene.h"

namespace app {

// A wheel notch (and an Up or Down key) scrolls the page this many logical
// px; a touchpad's fractions of a notch add up.
constexpr double wheel_step = 100;
// A scroll's finger stays down this many frames after its last move, so that
// notches in quick succession and a touchpad's stream of small steps are one drag.
constexpr int scroll_hold_frames = 4;
// Each frame a scroll moves half of the way it still has to go, and all of
// it once that is at most this many px: a notch glides in over a few frames.
constexpr double scroll_glide_px = 8;
// Keys waiting for their turn beyond this many are dropped: a held key
// repeats faster than pages can turn.
constexpr std::size_t max_waiting_keys = 4;

// The page area's foot: the bottom bar's top (or the screen's foot without
// one). A gesture's finger stays above it, away from the controls.
double page_area_bottom(const scene::Scene& scene);

class DesktopInput {
public:
    explicit DesktopInput(const core::Services& services) : s_(services) {}

    // A wheel step or a key: it waits for its turn.
    void add(const platform::InputEvent& event);
    // A tap on the middle of the first active element of the kind, when its
    // turn comes: a control pressed from the keyboard's focus or a screen
    // reader. None while no element of the kind is active.
    void add_tap(std::string_view kind);
    // The user's own touch or back key, before the scene gets it. A gesture
    // under way is finished first, at once and at its end point; a press
    // drops the desktop input still waiting, as a finger is on the screen and
    // nothing else acts meanwhile. False for a move while a gesture holds the
    // touch: the mouse moving with no button down, which touches nothing.
    bool let_through(const platform::InputEvent& event, scene::Scene& scene);
    // At the start of every frame: the next event of the gesture under way,
    // or the first event of the next waiting one that may act now.
    void feed(scene::Scene& scene);
    // No gesture under way and nothing waiting.
    bool idle() const { return gesture_ == Gesture::none && waiting_.empty(); }

private:
    enum class Gesture { none, steps, scroll };
    struct Waiting {
        bool wheel = false;
        double px = 0;  // wheel: how far the page is to move, down for a positive value
        platform::Key key = platform::Key::previous;
        // A tap on an element of this kind, when not empty.
        std::string kind;
    };
    // A drag of the page: the finger went down at (x, press_y) with the page
    // at page_y0 and is now at touch_y; the page is to come to `target`.
    struct Scroll {
        double x = 0;
        double press_y = 0;
        double touch_y = 0;
        double page_y0 = 0;
        double target = 0;
        double lowest = 0;
        double highest = 0;
        // The finger stays within the page area, between these.
        double top = 0;
        double bottom = 0;
        int still_frames = 0;
        // The finger has reached the edge of the page area: it lifts next frame.
        bool at_edge = false;
    };

    bool start_scroll(scene::Scene& scene, double px);
    bool start_key(scene::Scene& scene, platform::Key key);
    // A press and a release on the element's middle.
    void start_tap(scene::Scene& scene, const scene::Element& element);
    void scroll_frame(scene::Scene& scene);
    void finish(scene::Scene& scene);
    // The whole px of a wheel amount; the fraction is kept for the next one.
    double whole_px(double px);

    const core::Services& s_;
    std::deque<Waiting> waiting_;
    double fraction_ = 0;
    bool touch_down_ = false;
    Gesture gesture_ = Gesture::none;
    // The events of a key's gesture still to come, the release last.
    std::deque<platform::InputEvent> steps_;
    Scroll scroll_;
};

}  // namespace app
