// The favourites screen over the menu and the hand-over that opens a favourite.
#include <gtest/gtest.h>

#include "content/catalogue.h"
#include "support/app_harness.h"

namespace {

using testing_support::AppHarness;

TEST(FavouritesScreenTest, MarkerTurnsTheMenuIntoTheFavouritesScreen) {
    AppHarness app;
    app.tap("btn_favourites");
    scene::Scene& scene = app.scene();
    EXPECT_EQ(scene.screen(), "menu");
    const scene::Element* marker = scene.find("favourites");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->x, 0);
    EXPECT_EQ(marker->y, 0);
    for (const char* kind : {"btn_start", "btn_intro", "btn_contact", "btn_favourites"}) {
        EXPECT_FALSE(scene.exists(kind)) << kind;
    }
    EXPECT_TRUE(scene.exists("btn_quit"));
    EXPECT_EQ(app.state().just_swiped, 1);
    // The stop control only lent its height to the Menu button.
    EXPECT_EQ(scene.count("stop"), 0);
    const scene::Element* menu = scene.find("btn_menu");
    ASSERT_NE(menu, nullptr);
    const double h = app.pack().image_size("stop")->h;
    EXPECT_EQ(menu->x, scene.width() / 2.0 - h / 2.0);
    EXPECT_EQ(menu->y, scene.height() - h - 24);
}

TEST(FavouritesScreenTest, BackKeyAndMenuButtonLeadToAFreshMenu) {
    for (bool by_back_key : {true, false}) {
        SCOPED_TRACE(by_back_key ? "back key" : "btn_menu");
        AppHarness app;
        app.tap("btn_favourites");
        if (by_back_key) {
            app.back();
        } else {
            app.tap("btn_menu");
        }
        EXPECT_FALSE(app.system().quit_requested());
        EXPECT_FALSE(app.scene().exists("favourites"));
        EXPECT_FALSE(app.scene().exists("btn_menu"));
        EXPECT_EQ(app.state().just_swiped, 0);
        for (const char* kind : {"btn_start", "btn_favourites", "btn_intro", "btn_contact", "btn_quit"}) {
            EXPECT_TRUE(app.scene().exists(kind)) << kind;
        }
    }
}

// Two frames of hand-over, then 22 of opening; the list is live only in the
// first two frames after the reader is entered.
class OpeningTest : public ::testing::Test {
protected:
    // Arranges what the selection bar's favourites branch leaves behind and
    // lets the screen change happen.
    void choose(int n) {
        app.state().favourite(n) = 1;
        app.state().favourite_selected = 1;
        app.state().selected_btn_temp = n;
        app.scene().go_to("reader");
        app.frames();
        ASSERT_EQ(app.scene().screen(), "reader");
    }
    AppHarness app;
};

TEST_F(OpeningTest, HandOverSetsIdleAndSlidesTheChosenHadithIn) {
    choose(7);
    scene::Scene& scene = app.scene();
    app.frames();
    EXPECT_TRUE(scene.exists("btn_hadith01"));
    EXPECT_FALSE(scene.exists("hadith07_ar"));
    app.frames();
    for (int n = 1; n <= 42; ++n) EXPECT_FALSE(scene.exists(content::list_button(n))) << n;

    const scene::Element* page = scene.find("hadith07_ar");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->speed, 80);
    EXPECT_EQ(page->direction, 180);
    EXPECT_EQ(page->y, 0);
    EXPECT_EQ(page->x, scene.width() - 80);  // created, then one frame's movement
    EXPECT_EQ(app.state().selected_btn, 0);

    const scene::Element* stopper = scene.find("stopper");
    ASSERT_NE(stopper, nullptr);
    EXPECT_EQ(stopper->x, -32);
    const scene::Element* bar = scene.find("highlight");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->y, -60);

    for (const char* kind : {"btn_play_all", "btn_play_next", "btn_play_previous", "hadith_selection"}) {
        EXPECT_TRUE(scene.exists(kind)) << kind;
    }
    EXPECT_FALSE(scene.exists("stop"));
    EXPECT_FALSE(scene.exists("pause"));
    for (const char* kind : {"btn_play_faded", "pause_faded", "stop_faded", "btn_play_previous_faded",
                             "btn_play_next_faded"}) {
        ASSERT_TRUE(scene.exists(kind)) << kind;
        EXPECT_TRUE(scene.find(kind)->visible) << kind;
    }
    // Loop off: the faded loop control shows, one play width left of play.
    const scene::Element* play = scene.find("btn_play_all");
    const scene::Element* loop = scene.find("btn_loop_faded");
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(scene.exists("btn_loop"));
    EXPECT_EQ(loop->x, play->x - play->width);
    EXPECT_EQ(loop->y, play->y);
    int pairs = 0;
    for (const scene::Element* e : scene.elements()) pairs += e->kind() == "btn_loop";
    EXPECT_EQ(pairs, 1);
}

TEST_F(OpeningTest, LoopOnShowsTheLoopControl) {
    app.state().loop = 1;
    choose(3);
    app.frames(2);
    EXPECT_TRUE(app.scene().exists("btn_loop"));
    EXPECT_FALSE(app.scene().exists("btn_loop_faded"));
}

TEST_F(OpeningTest, SwipeControllerComesTwentyFourFramesAfterEntry) {
    choose(7);
    app.frames(23);
    EXPECT_FALSE(app.scene().exists("swipe_controller"));
    app.frames();
    const scene::Element* controller = app.scene().find("swipe_controller");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->x, -32);
    EXPECT_EQ(controller->y, -32);
    app.frames(60);
    EXPECT_EQ(app.scene().count("swipe_controller"), 1);
    EXPECT_EQ(app.scene().count("favourite_selected"), 1);
}

TEST(OrdinaryEntryTest, HandOverElementLeavesAfterTwoFrames) {
    AppHarness app;
    app.tap("btn_start");
    ASSERT_EQ(app.scene().screen(), "reader");
    app.frames();
    EXPECT_TRUE(app.scene().exists("favourite_selected"));
    app.frames();
    EXPECT_FALSE(app.scene().exists("favourite_selected"));
    app.frames(30);
    EXPECT_FALSE(app.scene().exists("swipe_controller"));
}

}  // namespace
