// The translation control: taps that act and taps that do not, the English
// configuration, and pages in parts swapped whole however far they were scrolled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/catalogue.h"
#include "player/player_test_support.h"
#include "reader/reader_test_support.h"
#include "reader/translation.h"

namespace {

using player_test::Shown;
using reader_test::any_of;

// Every page part on screen, active or not, in creation order.
std::vector<std::string> page_parts(Shown& r) {
    std::vector<std::string> out;
    for (const scene::Element* e : r.h.scene().elements()) {
        const std::string& k = e->kind();
        const std::string suffix = k.size() > 3 ? k.substr(k.size() - 3) : "";
        if (k.rfind("hadith", 0) == 0 && (suffix == "_ar" || suffix == "_en")) out.push_back(k);
    }
    return out;
}

double middle_x(const scene::Element& e) { return e.x + e.width / 2.0; }
double middle_y(const scene::Element& e) { return e.y + e.height / 2.0; }

TEST(Translation, OnlyATapThatBeganOnTheControlActs) {
    Shown r(5);
    const scene::Element& control = *r.h.scene().find("eng_trans");
    const double cx = middle_x(control), cy = middle_y(control);

    // Pressed on it, slid off and lifted elsewhere.
    r.h.press(cx, cy);
    r.h.move(cx, 700);
    r.h.release(cx, 700);
    EXPECT_TRUE(r.active("eng_trans"));
    EXPECT_EQ(any_of(r.h.scene(), "hadith05_en"), nullptr);

    // Pressed elsewhere, slid onto it and lifted there.
    r.h.press(cx, 700);
    r.h.move(cx, cy);
    r.h.release(cx, cy);
    EXPECT_TRUE(r.active("eng_trans"));
    EXPECT_EQ(any_of(r.h.scene(), "hadith05_en"), nullptr);

    // The next tap on it acts, once: the face now under the finger does not
    // take the same release and switch back.
    r.h.tap(cx, cy);
    EXPECT_TRUE(r.active("arabic_trans"));
    ASSERT_NE(r.h.scene().find("arabic_trans")->data_if<reader::PressFlag>(), nullptr);
    EXPECT_FALSE(r.h.scene().find("arabic_trans")->data_if<reader::PressFlag>()->btn_pressed);
    EXPECT_NE(r.h.scene().find("hadith05_en"), nullptr);
    EXPECT_EQ(any_of(r.h.scene(), "hadith05_ar"), nullptr);
    r.h.tap(cx, cy);
    EXPECT_TRUE(r.active("eng_trans"));
    EXPECT_NE(r.h.scene().find("hadith05_ar"), nullptr);
}

TEST(Translation, EnglishStopsWhatSoundsAndLeavesOnlyTheLoopControlOfThePlayer) {
    for (bool segment : {false, true}) {
        SCOPED_TRACE(segment ? "segment" : "full recitation");
        Shown r(5);
        r.tap(segment ? "btn_play_next" : "btn_play_all");
        const int releases = r.h.renderer().texture_releases();
        r.tap("eng_trans");
        EXPECT_EQ(r.h.sound().log().back(), "stop");
        EXPECT_TRUE(r.h.sound().playing().empty());
        EXPECT_EQ(r.h.state().paused, 0);
        EXPECT_EQ(r.h.state().audio_playing, 0);
        EXPECT_FALSE(r.h.scene().exists("highlight501"));
        EXPECT_EQ(r.bar(), "loop_faded");
        // Once before the page goes, once as arabic_trans comes into being.
        EXPECT_EQ(r.h.renderer().texture_releases() - releases, 2);
        EXPECT_EQ(r.h.state().hadith, 5);
        EXPECT_EQ(r.h.state().playing, segment ? 501 : 500);

        // The loop control works in English view.
        r.tap("btn_loop_faded");
        EXPECT_EQ(r.h.state().loop, 1);
        EXPECT_EQ(r.bar(), "loop");

        // Back to Arabic: Idle, the segment position back at the start.
        r.tap("arabic_trans");
        EXPECT_EQ(r.bar(), player_test::idle_loop_on);
        EXPECT_EQ(r.h.state().playing, 500);
        EXPECT_EQ(r.h.state().timer, r.h.state().hadith_length);
        r.tap("btn_play_next");
        EXPECT_EQ(r.h.sound().log().back(), "play 501 10 loop");
    }
}

TEST(Translation, ScrolledArabicPageInPartsGoesWholeAndEnglishStartsAtTheTop) {
    Shown r(24);
    r.h.drag(360, 1000, 360, 0);
    const scene::Element* lower = r.h.scene().find("hadith24_pg2_ar");
    ASSERT_NE(lower, nullptr);
    ASSERT_TRUE(lower->covers(360, 100)) << "the second part lies at the probe point";
    r.tap("eng_trans");
    r.h.frames();
    EXPECT_EQ(page_parts(r), (std::vector<std::string>{"hadith24_pg1_en", "hadith24_pg2_en"}));
    EXPECT_EQ(r.h.scene().find("hadith24_pg1_en")->y, 0);
    EXPECT_EQ(r.h.scene().find("hadith24_pg2_en")->y, r.h.scene().find("hadith24_pg1_en")->height);
}

TEST(Translation, Hadith2ShowsThreeEnglishPartsAndSwitchingBackRemovesThemAll) {
    Shown r(2);
    r.tap("eng_trans");
    r.h.frames();
    EXPECT_EQ(page_parts(r), (std::vector<std::string>{"hadith02_pg1_en", "hadith02_pg2_en", "hadith02_pg3_en"}));
    // Scrolled to its end, a later part lies at the probe point.
    r.h.drag(360, 1000, 360, 0);
    ASSERT_FALSE(r.h.scene().find("hadith02_pg1_en")->covers(360, 100));
    r.tap("arabic_trans");
    r.h.frames(2);
    EXPECT_EQ(page_parts(r), (std::vector<std::string>{"hadith02_pg1_ar", "hadith02_pg2_ar"}));
    EXPECT_EQ(r.h.scene().find("hadith02_pg1_ar")->y, 0);
    EXPECT_EQ(r.h.state().hadith, 2);
    EXPECT_EQ(r.h.state().playing, 200);
    // The Arabic page created by the release rests: a drag moves it by the drag only.
    r.h.drag(360, 800, 360, 700);
    EXPECT_EQ(r.h.scene().find("hadith02_pg1_ar")->y, -100);
}

// A tap on the control while the Arabic page is still on its way in, not yet
// over the probe point: during the opening and just after a swipe.
TEST(Translation, EnglishTakesAwayAnArabicPageStillSlidingIn) {
    for (const bool after_swipe : {false, true}) {
        SCOPED_TRACE(after_swipe);
        testing_support::AppHarness h(player_test::settings(0));
        h.tap("btn_start");
        h.frames();
        int shown = 5;
        if (after_swipe) {
            h.open_from_list(5);
            reader_test::swipe(h, 600, 300);
            shown = 6;
        } else {
            h.tap(content::list_button(5));
        }
        const std::string arabic = h.app().catalogue().arabic_first_part(shown);
        ASSERT_GT(h.scene().find(arabic)->x, 360);
        h.tap("eng_trans");
        h.frames(20);
        EXPECT_EQ(any_of(h.scene(), arabic), nullptr);
        EXPECT_NE(h.scene().find(h.app().catalogue().english_first_part(shown)), nullptr);
        EXPECT_EQ(any_of(h.scene(), "stopper"), nullptr) << "no stopper left waiting for a page that went";
        // Back to Arabic: one page, at rest.
        h.tap("arabic_trans");
        h.frames();
        int pages = 0;
        for (const scene::Element* e : h.scene().elements()) {
            const std::string& k = e->kind();
            const std::string suffix = k.size() > 3 ? k.substr(k.size() - 3) : "";
            pages += k.rfind("hadith", 0) == 0 && (suffix == "_ar" || suffix == "_en");
        }
        EXPECT_EQ(pages, 1);
        EXPECT_EQ(h.scene().find(arabic)->x, 0);
    }
}

}  // namespace
