// The keyboard's focus: Tab and Shift+Tab through the controls shown in
// reading order, wrapping; Enter and Space pressing only the focused control,
// and only an active one; the ring drawn while a key moved the focus, gone
// with a touch; the focus following when its control goes; a screen
// reader's focus given to a control that can take it.
#include "app/keyboard_focus.h"

#include <gtest/gtest.h>

#include "support/app_harness.h"

namespace {

using platform::Key;
using testing_support::AppHarness;

const std::string tour_done = "[settings]\nloop = 0\ntool_tip = 0\n";

void key(AppHarness& h, Key k) {
    h.app().queue_input(platform::InputEvent::of_key(k));
    h.frames(3);
}

// The kind the focused control taps, from the tree's focused node.
std::string focused(AppHarness& h) {
    for (const app::SemanticNode& n : app::semantic_tree(h.app(), h.app().keyboard_focus()).nodes) {
        if (n.focused) return n.activates;
    }
    return "";
}

// The ring in the last frame drawn: its rectangles of the ring's colour.
int ring_rects(AppHarness& h) {
    int n = 0;
    for (const platform::DrawCall& c : h.renderer().last_frame()) {
        n += c.type == platform::DrawCall::Type::rect && c.color.r == app::focus_ring_colour.r &&
             c.color.g == app::focus_ring_colour.g && c.color.b == app::focus_ring_colour.b;
    }
    return n;
}

TEST(KeyboardFocus, TabAndShiftTabGoThroughTheControlsInReadingOrderAndWrap) {
    const struct {
        const char* what;
        bool open_hadith;
        Key key;
        std::vector<std::string> order;
    } cases[] = {
        {"the menu", false, Key::focus_next,
         {"btn_start", "btn_favourites", "btn_intro", "btn_contact", "btn_quit", "btn_start"}},
        {"the menu backwards", false, Key::focus_previous, {"btn_quit", "btn_contact", "btn_intro"}},
        // Stop and pause are greyed: not offered.
        {"a hadith at rest", true, Key::focus_next,
         {"btn_loop_faded", "btn_play_all", "btn_play_previous", "btn_play_next", "btn_favourite", "eng_trans",
          "hadith_selection", "btn_menu", "btn_loop_faded"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness h(tour_done);
        h.frames(2);
        if (c.open_hadith) h.open_from_list(5);
        EXPECT_EQ(focused(h), "");
        for (const std::string& want : c.order) {
            key(h, c.key);
            EXPECT_EQ(focused(h), want);
        }
    }
}

TEST(KeyboardFocus, EnterAndSpacePressTheFocusedControlAndSpaceIsPlayWithoutTheRing) {
    AppHarness h(tour_done);
    h.open_from_list(5);
    for (int i = 0; i < 4; ++i) key(h, Key::focus_next);
    ASSERT_EQ(focused(h), "btn_play_next");
    key(h, Key::activate);
    EXPECT_EQ(h.state().playing, 501);
    key(h, Key::play_pause);
    EXPECT_EQ(h.state().playing, 502) << "Space presses the focused control while the ring shows";
    EXPECT_TRUE(h.state().audio_playing);
    // A touch on the page hides the ring: Space is play and pause again, Enter nothing.
    h.tap(360, 500);
    EXPECT_EQ(h.app().keyboard_focus(), 0u);
    key(h, Key::activate);
    EXPECT_EQ(h.state().playing, 502);
    EXPECT_TRUE(h.state().audio_playing);
    key(h, Key::play_pause);
    EXPECT_TRUE(h.state().paused);
    // The next Tab goes on from where the focus was.
    key(h, Key::focus_next);
    EXPECT_EQ(focused(h), "stop");
}

TEST(KeyboardFocus, TheRingIsDrawnOnlyWhileAKeyMovedTheFocus) {
    AppHarness h(tour_done);
    h.frames(2);
    EXPECT_EQ(ring_rects(h), 0);
    key(h, Key::focus_next);
    EXPECT_EQ(ring_rects(h), 4);
    // Around Start, outside its edge.
    const scene::Element* start = h.scene().find("btn_start");
    bool around = false;
    for (const platform::DrawCall& c : h.renderer().last_frame()) {
        if (c.type == platform::DrawCall::Type::rect && c.x < start->x && c.y < start->y &&
            c.x + c.w > start->x + start->width)
            around = true;
    }
    EXPECT_TRUE(around);
    h.press(10, 10);
    h.release(10, 10);
    h.frames(1);
    EXPECT_EQ(ring_rects(h), 0) << "a touch hides it";
}

TEST(KeyboardFocus, FollowsToTheNearestControlWhenItsOwnGoes) {
    AppHarness h(tour_done);
    h.open_from_list(5);
    key(h, Key::focus_next);
    key(h, Key::focus_next);
    ASSERT_EQ(focused(h), "btn_play_all");
    key(h, Key::activate);
    EXPECT_TRUE(h.state().audio_playing);
    EXPECT_EQ(focused(h), "btn_play_previous") << "play gave way to pause: its neighbour is nearest";
    EXPECT_EQ(ring_rects(h), 4);
    // A new screen: the focus is on one of its controls.
    key(h, Key::focus_next);
    key(h, Key::focus_next);
    key(h, Key::focus_next);
    key(h, Key::focus_next);
    key(h, Key::focus_next);
    key(h, Key::focus_next);
    ASSERT_EQ(focused(h), "hadith_selection");
    key(h, Key::activate);
    h.settle();
    h.frames(2);
    EXPECT_EQ(app::screen_name(h.app()), "list");
    EXPECT_EQ(focused(h), "btn_menu") << "the only control of the list's bar, and nearest";
}

TEST(KeyboardFocus, AScreenReaderGivesTheFocusToAControlThatCanTakeIt) {
    AppHarness h(tour_done);
    h.open_from_list(5);
    // Next can take the focus; greyed Stop and an element the tree does not show cannot.
    std::uint64_t next = 0, stop = 0;
    for (const app::SemanticNode& n : app::semantic_tree(h.app()).nodes) {
        if (n.activates == "btn_play_next") next = n.element;
        if (n.activates == "stop" && n.unavailable) stop = n.element;
    }
    ASSERT_NE(next, 0u);
    ASSERT_NE(stop, 0u);
    EXPECT_FALSE(h.app().focus_on(stop)) << "greyed";
    EXPECT_FALSE(h.app().focus_on(next + 100000)) << "not shown";
    h.frames(2);
    EXPECT_EQ(h.app().keyboard_focus(), 0u);
    EXPECT_TRUE(h.app().focus_on(next));
    h.frames(2);
    EXPECT_EQ(focused(h), "btn_play_next");
    EXPECT_EQ(ring_rects(h), 4) << "its ring drawn";
    key(h, Key::focus_next);
    EXPECT_EQ(focused(h), "btn_favourite") << "Tab goes on from there";
}

}  // namespace
