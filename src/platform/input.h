// The neutral input event every backend turns its native events into.
#pragma once

namespace platform {

// The keys of a desktop keyboard the app knows, by what they do: play to
// next_segment are the desktop's media controls, each the bar control of its
// name; the last three move the keyboard's focus through the controls shown
// and press the focused one.
enum class Key {
    back,
    previous,
    next,
    play_pause,
    scroll_up,
    scroll_down,
    full_screen,
    play,
    pause,
    stop,
    previous_segment,
    next_segment,
    focus_next,
    focus_previous,
    activate,
};

struct InputEvent {
    // A wheel step and a key (other than the back key, which has its own
    // type) come from a desktop; the app makes them into touches.
    enum class Type { press, move, release, back, wheel, key };
    Type type = Type::press;
    // Logical screen coordinates of the touch point (press, move, release).
    double x = 0;
    double y = 0;
    // wheel: notches turned, positive away from the user (scrolling back
    // towards the page's top); a touchpad gives fractions of a notch.
    double notches = 0;
    // key: any but back and full_screen.
    Key key = Key::previous;

    static InputEvent wheel(double notches) { return {Type::wheel, 0, 0, notches}; }
    // The back key comes as its own type; full screen is the window's
    // business and is no input event of the app.
    static InputEvent of_key(Key key) {
        return key == Key::back ? InputEvent{Type::back} : InputEvent{Type::key, 0, 0, 0, key};
    }
};

}  // namespace platform
