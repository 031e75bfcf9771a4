// Desktop input made into a finger's touches: the wheel and touchpad drag a
// page in parts within its limits, the arrow keys swipe only where a swipe
// could, Space taps play, pause and resume, and a real touch arriving in the
// middle of a gesture finds it finished.
#include "app/desktop_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "reader/kinds.h"
#include "reader/swipe.h"
#include "support/app_harness.h"
#include "tour/tour.h"

namespace {

using platform::InputEvent;
using platform::Key;
using testing_support::AppHarness;

const std::string tour_done = "[settings]\nloop = 0\ntool_tip = 0\n";

// Runs frames until the app has carried out the desktop input given to it.
void carry_out(AppHarness& h) {
    for (int i = 0; i < 600 && !h.app().desktop_idle(); ++i) h.frames();
    EXPECT_TRUE(h.app().desktop_idle());
}

void wheel(AppHarness& h, double notches) {
    h.app().queue_input(InputEvent::wheel(notches));
    carry_out(h);
}

void key(AppHarness& h, Key k) {
    h.app().queue_input(InputEvent::of_key(k));
    carry_out(h);
}

double page_y(AppHarness& h, const char* kind) {
    const scene::Element* e = h.scene().find(kind);
    EXPECT_NE(e, nullptr) << kind;
    return e ? e->y : -99999;
}

// x of the last press the swipe controller saw: a gesture that never began leaves it.
double last_press_x(AppHarness& h) {
    scene::Element* c = h.scene().find(reader::kind::swipe_controller);
    EXPECT_NE(c, nullptr);
    return c ? c->data<reader::SwipeTouch>().press_x : -1;
}

TEST(DesktopWheel, ScrollsAPageInPartsNotchByNotchWithinItsLimits) {
    AppHarness h(tour_done);
    h.open_from_list(24);
    // The demo page is 2000 px tall; its end rests on the bar 1050 px down.
    const double end = 1050 - 2000;
    const struct {
        double notches;
        double y;
    } steps[] = {{-1, -100}, {-4.5, -550}, {-10, end}, {-3, end}, {2, end + 200}, {20, 0}, {1, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.notches);
        // A real tap first, so that a scroll that never touches leaves its x.
        h.tap(100, 500);
        wheel(h, s.notches);
        EXPECT_EQ(page_y(h, "hadith24_pg1_ar"), s.y);
        EXPECT_EQ(page_y(h, "hadith24_pg2_ar"), s.y + 1000);
        EXPECT_EQ(h.scene().find("hadith24_pg1_ar")->x, 0);
        EXPECT_FALSE(h.scene().touch_down());
        const bool moved = s.notches != -3 && s.notches != 1;
        EXPECT_EQ(last_press_x(h), moved ? 360 : 100) << "a scroll at its limit touches nothing";
    }
}

TEST(DesktopWheel, ANotchGlidesOverSeveralFramesAndATouchpadsFractionsAddUp) {
    AppHarness h(tour_done);
    h.open_from_list(24);
    h.app().queue_input(InputEvent::wheel(-1));
    std::vector<double> ys;
    for (int i = 0; i < 20 && !h.app().desktop_idle(); ++i) {
        h.frames();
        ys.push_back(page_y(h, "hadith24_pg1_ar"));
    }
    ASSERT_FALSE(ys.empty());
    EXPECT_EQ(ys.back(), -100);
    int distinct = 0;
    for (std::size_t i = 1; i < ys.size(); ++i) {
        EXPECT_LE(ys[i], ys[i - 1]) << "frame " << i;
        distinct += ys[i] != ys[i - 1];
        EXPECT_GE(ys[i], -100);
    }
    EXPECT_GE(distinct, 3) << "the page jumped instead of gliding";

    // A touchpad's stream of quarter notches is one drag of a notch; what is
    // less than a pixel waits for more.
    for (int i = 0; i < 4; ++i) h.app().queue_input(InputEvent::wheel(0.25));
    carry_out(h);
    EXPECT_EQ(page_y(h, "hadith24_pg1_ar"), 0);
    h.app().queue_input(InputEvent::wheel(-0.006));
    carry_out(h);
    EXPECT_EQ(page_y(h, "hadith24_pg1_ar"), 0);
    h.app().queue_input(InputEvent::wheel(-0.006));
    carry_out(h);
    EXPECT_EQ(page_y(h, "hadith24_pg1_ar"), -1);
}

TEST(DesktopWheel, ScrollsOnlyAPageThatADragWouldScroll) {
    // The English page of 24 and the intro scroll as the Arabic page does.
    {
        AppHarness h(tour_done);
        h.open_from_list(24);
        h.tap("eng_trans");
        wheel(h, -3);
        EXPECT_EQ(page_y(h, "hadith24_pg1_en"), -300);
        wheel(h, -30);
        EXPECT_EQ(page_y(h, "hadith24_pg1_en"), 1050 - 1800);
    }
    {
        AppHarness h(tour_done);
        h.tap("btn_intro");
        h.frames();
        wheel(h, -30);
        EXPECT_EQ(page_y(h, "intro_pg1"), 1050 - 1530);
        EXPECT_EQ(page_y(h, "intro_pg2"), 1050 - 430);
    }
    // The menu, the list, a page of one part and a page on its way in stay put.
    AppHarness h(tour_done);
    wheel(h, -2);
    EXPECT_EQ(h.scene().screen(), "menu");
    h.tap("btn_start");
    h.frames();
    wheel(h, -2);
    EXPECT_EQ(page_y(h, "btn_hadith01"), 96);
    EXPECT_FALSE(h.scene().touch_down());
    h.tap("btn_hadith23");
    h.frames(30);
    h.tap(100, 500);
    wheel(h, -2);
    EXPECT_EQ(page_y(h, "hadith23_ar"), 0);
    EXPECT_EQ(last_press_x(h), 100);
    key(h, Key::next);
    ASSERT_EQ(h.scene().find("hadith24_pg1_ar")->speed, 80);
    wheel(h, -2);
    h.settle();
    EXPECT_EQ(page_y(h, "hadith24_pg1_ar"), 0) << "a wheel turned while the page slid in is not kept for later";
}

TEST(DesktopKeys, ArrowsSwipeOnlyWhereASwipeCould) {
    const struct {
        int from;  // 0: the list
        Key key;
        int shown;
    } cases[] = {{5, Key::next, 6}, {5, Key::previous, 4}, {1, Key::previous, 1}, {42, Key::next, 42},
                 {24, Key::next, 25}, {0, Key::next, 0},   {0, Key::previous, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        AppHarness h(tour_done);
        if (c.from) {
            h.open_from_list(c.from);
        } else {
            h.tap("btn_start");
            h.frames();
        }
        key(h, c.key);
        h.settle();
        EXPECT_EQ(h.state().hadith, c.shown);
        EXPECT_EQ(h.scene().screen(), "reader");
        if (c.from == 0) {
            EXPECT_EQ(h.scene().count("btn_hadith01"), 1) << "the list stays";
        }
        if (c.shown != c.from) {
            const scene::Element* page = h.scene().find(h.app().catalogue().arabic_first_part(c.shown));
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->x, 0);
            EXPECT_EQ(h.scene().count(h.app().catalogue().arabic_first_part(c.from)), 0);
        }
    }
}

TEST(DesktopKeys, AKeyWhileAPageSlidesInIsDropped) {
    AppHarness h(tour_done);
    h.open_from_list(5);
    // Two presses at once: the second comes up while hadith 6 slides in.
    h.app().queue_input(InputEvent::of_key(Key::next));
    h.app().queue_input(InputEvent::of_key(Key::next));
    carry_out(h);
    h.settle();
    EXPECT_EQ(h.state().hadith, 6);
    key(h, Key::next);
    h.settle();
    EXPECT_EQ(h.state().hadith, 7);
}

TEST(DesktopKeys, SpacePlaysPausesAndResumes) {
    AppHarness h(tour_done);
    key(h, Key::play_pause);  // the menu: nothing to play
    h.tap("btn_start");
    h.frames();
    key(h, Key::play_pause);  // the list: nor here
    EXPECT_TRUE(h.sound().log().empty());
    h.tap("btn_hadith05");
    h.frames(30);
    key(h, Key::play_pause);
    EXPECT_TRUE(h.state().audio_playing);
    EXPECT_EQ(h.scene().count("pause"), 1);
    key(h, Key::play_pause);
    EXPECT_TRUE(h.state().paused);
    EXPECT_EQ(h.scene().count("btn_play_all"), 1);
    key(h, Key::play_pause);
    EXPECT_TRUE(h.state().audio_playing);
    EXPECT_EQ(h.sound().log(), (std::vector<std::string>{"play 5 10 once", "pause", "resume"}));
    EXPECT_EQ(h.sound().sounding_count(), 1);
}

// Each media control taps the bar control of its name, and only while that
// control is active: the bar's own rules decide what it does.
TEST(DesktopKeys, MediaControlsTapTheBarControlOfTheirNameWhileItIsActive) {
    AppHarness h(tour_done);
    key(h, Key::play);  // the menu: no bar
    h.open_from_list(5);
    const struct {
        Key key;
        bool audio_playing, paused;
        int playing;
    } steps[] = {
        {Key::pause, false, false, 500},           // idle: pause is not active
        {Key::next_segment, true, false, 501},     // the first segment
        {Key::play, true, false, 501},             // sounding: play is not active
        {Key::next_segment, true, false, 502},
        {Key::previous_segment, true, false, 501},
        {Key::pause, false, true, 501},
        {Key::play, true, true, 501},              // resumes the segment; paused stays, as on the bar
        {Key::stop, false, false, 501},
        {Key::play, true, false, 501},             // the whole recitation
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(static_cast<int>(s.key));
        key(h, s.key);
        EXPECT_EQ(h.state().audio_playing, s.audio_playing);
        EXPECT_EQ(h.state().paused, s.paused);
        EXPECT_EQ(h.state().playing, s.playing);
    }
    EXPECT_EQ(h.sound().log(), (std::vector<std::string>{"stop", "play 501 10 loop", "stop", "play 502 10 loop", "stop",
                                                          "play 501 10 loop", "pause", "resume", "stop",
                                                          "play 5 10 once"}));
}

TEST(DesktopGesture, ARealPressFindsAGestureFinishedAndDropsWhatWaits) {
    {
        // The swipe a key started is finished at once, then the press acts.
        AppHarness h(tour_done);
        h.open_from_list(5);
        h.app().queue_input(InputEvent::of_key(Key::next));
        h.frames();
        h.press(100, 500);
        EXPECT_EQ(h.state().hadith, 6);
        EXPECT_EQ(last_press_x(h), 100);
        h.release(100, 500);
        h.settle();
        EXPECT_EQ(h.state().hadith, 6);
    }
    {
        // A scroll ends where its finger was; the finger's own drag then moves
        // the page from there, as far as the finger goes.
        AppHarness h(tour_done);
        h.open_from_list(24);
        h.app().queue_input(InputEvent::wheel(-1));
        h.frames(2);
        const double left_at = page_y(h, "hadith24_pg1_ar");
        EXPECT_LT(left_at, 0);
        EXPECT_GT(left_at, -100);
        h.press(300, 600);
        h.move(300, 560);
        h.release(300, 560);
        EXPECT_EQ(page_y(h, "hadith24_pg1_ar"), left_at - 40);
        EXPECT_TRUE(h.app().desktop_idle());
    }
    {
        // The mouse moving without a button while a scroll holds the touch
        // touches nothing; a key pressed while a finger is down is dropped.
        AppHarness h(tour_done);
        h.open_from_list(24);
        h.app().queue_input(InputEvent::wheel(-1));
        for (int i = 0; i < 3; ++i) {
            h.move(700, 50 + 100 * i);
        }
        carry_out(h);
        EXPECT_EQ(page_y(h, "hadith24_pg1_ar"), -100);
        h.press(100, 500);
        h.app().queue_input(InputEvent::of_key(Key::next));
        h.app().queue_input(InputEvent::wheel(3));
        h.frames(5);
        h.release(100, 500);
        h.frames(5);
        EXPECT_TRUE(h.app().desktop_idle());
        EXPECT_EQ(h.state().hadith, 24);
        EXPECT_EQ(page_y(h, "hadith24_pg1_ar"), -100);
    }
}

TEST(DesktopGesture, EachGestureIsOneReleaseForTheTourAsAFingersIs) {
    AppHarness h;
    h.open_from_list(24);
    scene::Element* pointer = h.scene().find(tour::kind::tool_tip_pointer);
    ASSERT_NE(pointer, nullptr);
    auto step = [&] { return pointer->data<tour::Step>().pointer_position; };
    EXPECT_EQ(step(), 1);
    // Three notches in quick succession make one drag, one release.
    for (int i = 0; i < 3; ++i) h.app().queue_input(InputEvent::wheel(-1));
    carry_out(h);
    EXPECT_EQ(step(), 2);
    key(h, Key::play_pause);
    EXPECT_EQ(step(), 3);
    EXPECT_TRUE(h.state().audio_playing);
    wheel(h, 30);  // back to the top
    wheel(h, 1);   // at the top already: no touch, no step
    EXPECT_EQ(step(), 4);
}

}  // namespace
