// The favourites screen over the menu and the hand-over that opens a favourite.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "favourites/favourites.h"
#include "reader/pages.h"
#include "support/app_harness.h"

namespace {

using testing_support::AppHarness;

// The favourites screen has no screen name of its own: the scene still says "menu", and the
// element "favourites" marks the difference. Menu buttons are put away rather than destroyed, so
// exists() and find() pass over them while elements() still lists them.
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
    // just_swiped stays 1 for as long as this screen is up; leaving for a fresh menu brings it
    // back to 0.
    EXPECT_EQ(app.state().just_swiped, 1);
    // The stop control only lent its height to the Menu button.
    EXPECT_EQ(scene.count("stop"), 0);
    const scene::Element* menu = scene.find("btn_menu");
    ASSERT_NE(menu, nullptr);
    // The button takes the stop image's height for both offsets. On a 720 by 1280 scene, a height
    // of 80 would give x = 360 - 40 = 320 and y = 1280 - 80 - 24 = 1176.
    const double h = app.pack().image_size("stop")->h;
    EXPECT_EQ(menu->x, scene.width() / 2.0 - h / 2.0);
    EXPECT_EQ(menu->y, scene.height() - h - 24);
}

// Both ways out must end in the same state, so each runs in an app of its own and goes through the
// same checks.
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
        // On the plain menu the back key ends the app, so this shows that the favourites screen
        // took the key for itself.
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
    // Lifts the finger on favourite `n` of the favourites screen; the reader
    // is entered at the end of that frame.
    void choose(int n, const std::string& settings_extra = "") {
        // The flag has to be in the settings text before the app starts, because the screen builds
        // buttons for flagged hadiths only. The extra text comes last, so it can open a section of
        // its own. Each call replaces the app, after which element pointers from the earlier one
        // must not be used.
        app = std::make_unique<AppHarness>("[favourites]\n" + content::favourite_key(n) + " = 1\n" +
                                           settings_extra);
        app->tap("btn_favourites");
        app->tap(content::list_button(n));
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(app->scene().screen(), "reader");
    }
    // Valid only after choose(), since app is null until then.
    scene::Scene& scene() { return app->scene(); }
    std::unique_ptr<AppHarness> app;
};

// Follows one opening frame by frame. After the first frame the list is still up and no page
// exists; after the second the list is gone and the page is sliding in. The test then checks the
// bar's controls and lets the slide finish.
TEST_F(OpeningTest, HandOverSetsIdleAndSlidesTheChosenHadithIn) {
    choose(7);
    // The choice travels in these two values. state().hadith stays 0 until the hand-over ends, so
    // nothing counts as shown in between.
    EXPECT_EQ(app->state().favourite_selected, 1);
    EXPECT_EQ(app->state().selected_btn_temp, 7);
    // The bar stays as laid out, favourite control in place, until the hand-over.
    const scene::Element* control = scene().find("btn_favourite");
    ASSERT_NE(control, nullptr);
    // Kept as a number because the control is expected to change to its other form, which must
    // stand at the same height.
    const double control_y = control->y;
    app->frames();
    EXPECT_TRUE(scene().exists("btn_hadith01"));
    EXPECT_FALSE(scene().exists("hadith07_ar"));
    app->frames();
    for (int n = 1; n <= 42; ++n) EXPECT_FALSE(scene().exists(content::list_button(n))) << n;

    const scene::Element* page = scene().find("hadith07_ar");
    ASSERT_NE(page, nullptr);
    // Direction 180 is leftwards. At 80 a frame, a page starting at the right edge of a 720-wide
    // scene stands at 640 after one frame and reaches 0 after nine.
    EXPECT_EQ(page->speed, 80);
    EXPECT_EQ(page->direction, 180);
    EXPECT_EQ(page->y, 0);
    EXPECT_EQ(page->x, scene().width() - 80);  // created, then one frame's movement
    EXPECT_EQ(app->state().hadith, 7);
    EXPECT_EQ(app->state().selected_btn, 0);
    // The page's creation synced the control: hadith 7 is a favourite.
    const scene::Element* marked = scene().find("btn_favourite_1");
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->y, control_y);

    const scene::Element* bar = scene().find("highlight");
    ASSERT_NE(bar, nullptr);
    // Parked with its top 60 above the screen. Touching a list button is what moves this bar onto
    // that button.
    EXPECT_EQ(bar->y, -60);
    for (const char* kind : {"btn_play_all", "btn_play_next", "btn_play_previous", "hadith_selection",
                             "eng_trans_decoy"}) {
        EXPECT_TRUE(scene().exists(kind)) << kind;
    }
    // Stop and pause are not active here, and the faded forms stand in their places. These are
    // checked for visible as well as for existence, as an active element may still be invisible.
    EXPECT_FALSE(scene().exists("stop"));
    EXPECT_FALSE(scene().exists("pause"));
    for (const char* kind : {"btn_play_faded", "pause_faded", "stop_faded", "btn_play_previous_faded",
                             "btn_play_next_faded"}) {
        ASSERT_TRUE(scene().exists(kind)) << kind;
        EXPECT_TRUE(scene().find(kind)->visible) << kind;
    }
    // Loop off: the faded loop control shows, one play width left of play.
    const scene::Element* play = scene().find("btn_play_all");
    const scene::Element* loop = scene().find("btn_loop_faded");
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(scene().exists("btn_loop"));
    EXPECT_EQ(loop->x, play->x - play->width);
    EXPECT_EQ(loop->y, play->y);
    // elements() also lists inactive elements, so this finds the btn_loop that exists() just
    // denied. Exactly one must have been created and put away, ready for when looping is turned
    // on.
    int pairs = 0;
    for (const scene::Element* e : scene().elements()) pairs += e->kind() == "btn_loop";
    EXPECT_EQ(pairs, 1);

    // The waiting stopper halts the page at x = 0.
    app->settle();
    EXPECT_EQ(scene().find("hadith07_ar")->x, 0);
    EXPECT_EQ(scene().find("hadith07_ar")->speed, 0);
}

// The counterpart of the loop-off checks above: the settings value alone decides which of the two
// loop controls is active, and two frames are enough for the bar to be laid out.
TEST_F(OpeningTest, LoopOnShowsTheLoopControl) {
    choose(3, "[settings]\nloop = 1\n");
    app->frames(2);
    EXPECT_TRUE(scene().exists("btn_loop"));
    EXPECT_FALSE(scene().exists("btn_loop_faded"));
}

// The 24 frames are 2 of hand-over and 22 of opening. Running 23 and then one more pins the exact
// frame, so a countdown one frame longer or shorter fails.
TEST_F(OpeningTest, SwipeControllerComesTwentyFourFramesAfterEntry) {
    choose(7);
    app->frames(23);
    EXPECT_FALSE(scene().exists("swipe_controller"));
    app->frames();
    const scene::Element* controller = scene().find("swipe_controller");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->x, -32);
    EXPECT_EQ(controller->y, -32);
    // The tour is still due, so the controller's creation started it.
    EXPECT_TRUE(scene().exists("tool_tip_pointer"));
    // Sixty more frames show that the countdown fires once only. The hand-over element also stays
    // after a favourite is opened, whereas after an ordinary entry it leaves.
    app->frames(60);
    EXPECT_EQ(scene().count("swipe_controller"), 1);
    EXPECT_EQ(scene().count("favourite_selected"), 1);
}

// back() runs a frame itself, so frames(frame - 1) followed by back() puts the key in exactly that
// frame: for 2, one idle frame and then the key.
TEST_F(OpeningTest, BackKeyReachesTheListOnlyInTheFirstTwoFrames) {
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        choose(7);
        app->frames(frame - 1);
        app->back();
        EXPECT_EQ(scene().screen(), "menu");
        EXPECT_FALSE(app->system().quit_requested());
    }
    choose(7);
    app->frames(2);
    // These 22 presses are frames 3 to 24. Each is ignored and still counts as a frame, so the
    // opening completes under them and the swipe controller arrives on time.
    for (int frame = 3; frame <= 24; ++frame) app->back();
    EXPECT_EQ(scene().screen(), "reader");
    EXPECT_TRUE(scene().exists("hadith07_ar"));
    EXPECT_TRUE(scene().exists("swipe_controller"));
}

// A return to the list while the favourite is still opening cancels the
// opening countdown: no swipe controller comes over the list.
TEST_F(OpeningTest, ReturnDuringTheOpeningCancelsTheCountdown) {
    // Six frames after entry at most 18 of the 24 are left, so the 40 frames after the tap outlast
    // any countdown still running.
    choose(7);
    app->frames(6);
    app->tap("hadith_selection");
    ASSERT_TRUE(scene().exists("btn_hadith01"));
    app->frames(40);
    EXPECT_FALSE(scene().exists("swipe_controller"));
    // Both values must be back at 0, or the reader would still hold a shown hadith or a pending
    // favourite while its list is up.
    EXPECT_EQ(app->state().hadith, 0);
    EXPECT_EQ(app->state().favourite_selected, 0);
    // The list works as usual afterwards: the next opening gets its controller.
    app->open_from_list(9);
    EXPECT_EQ(scene().count("swipe_controller"), 1);
    EXPECT_EQ(app->state().hadith, 9);
}

// A finger put on the reader's list in the two hand-over frames and held
// there: once the favourite opens, no title banner of that list button may
// stay over the favourite's page.
TEST_F(OpeningTest, AFingerHeldOnTheListDuringTheHandOverLeavesNoBanner) {
    // The press falls in the first hand-over frame, while the list is live, and sets btn_pressed
    // to 3. The next four frames go past the opening with the finger still down, and the opening
    // itself has to clear btn_pressed.
    choose(7);
    const scene::Element* button = scene().find("btn_hadith03");
    ASSERT_NE(button, nullptr);
    app->press(button->x + 5, button->y + 5);
    EXPECT_EQ(app->state().btn_pressed, 3);
    app->frames(4);
    ASSERT_TRUE(scene().exists("hadith07_ar"));
    EXPECT_EQ(app->state().btn_pressed, 0);
    int bands = 0;
    // The banner's band is drawn as a rectangle, so a last frame without any rectangle has no
    // banner.
    for (const auto& call : app->renderer().last_frame())
        bands += call.type == platform::headless::DrawCall::Type::rect;
    EXPECT_EQ(bands, 0);
    // Lifting where button 3 was must not open hadith 3 over the favourite.
    app->release(button->x + 5, button->y + 5);
    EXPECT_EQ(app->state().hadith, 7);
}

// Hadith 24 comes in parts, so its first page has a part number in its kind and carries a
// DragAnchor. data_if gives null when an element holds no such data, hence the check before temp_y
// is read.
TEST_F(OpeningTest, AMultiPartFavouriteStartsWithAZeroAnchor) {
    choose(24);
    app->frames(2);
    const scene::Element* page = scene().find("hadith24_pg1_ar");
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->data_if<reader::DragAnchor>(), nullptr);
    EXPECT_EQ(page->data_if<reader::DragAnchor>()->temp_y, 0);
    // The favourites screen had set this to 1, so the opening must have reset it.
    EXPECT_EQ(app->state().just_swiped, 0);
}

// The reader gets the hand-over element on a plain start too, but with no favourite chosen it
// removes itself after the two frames. The 30 further frames go well past frame 24, where a
// favourite's controller would come.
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

namespace {

// Writes the keys in the order given, so a case can list 40 before 3 and show that the ascending
// order on screen does not come from the file. An empty list gives only the section header.
std::string favourites_ini(const std::vector<int>& flagged) {
    std::string text = "[favourites]\n";
    for (int n : flagged) text += content::favourite_key(n) + " = 1\n";
    return text;
}

// The hadiths 1 to count: first(3) is 1, 2, 3, and first(0) is empty.
std::vector<int> first(int count) {
    std::vector<int> out;
    for (int n = 1; n <= count; ++n) out.push_back(n);
    return out;
}

// A button and the place it must have. A case lists only the telling ones, such as the ends of a
// column.
struct Placed {
    int hadith;
    double x, y;
};

// The cursor values are where the next button would go after all flagged ones have been placed.
struct GridCase {
    const char* what;
    std::vector<int> flagged;
    std::vector<Placed> expected;
    double cursor_x, cursor_y;
};

TEST(FavouritesGridTest, ButtonsGoDownEachColumnInAscendingOrder) {
    // Rows are 64 apart from y = 96 and columns 224 apart from x = 24, with 14 rows each: the 14th
    // button is at 96 + 13 * 64 = 928. The cursor moves to the next column as soon as the 14th is
    // placed, before any 15th. After the third column it does not move over but goes on down to
    // 928 + 64 = 992.
    const GridCase cases[] = {
        {"none", {}, {}, 24, 96},
        {"3, 7 and 40", {40, 3, 7}, {{3, 24, 96}, {7, 24, 160}, {40, 24, 224}}, 24, 288},
        {"14 fill the first column", first(14), {{1, 24, 96}, {14, 24, 928}}, 248, 96},
        {"15th starts the second", first(15), {{14, 24, 928}, {15, 248, 96}}, 248, 160},
        {"29th starts the third", first(29), {{28, 248, 928}, {29, 472, 96}}, 472, 160},
        {"all 42", first(42), {{1, 24, 96}, {15, 248, 96}, {29, 472, 96}, {42, 472, 928}}, 472, 992},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        AppHarness app(favourites_ini(c.flagged));
        app.tap("btn_favourites");
        scene::Scene& scene = app.scene();
        int buttons = 0;
        // Adding up all 42 kinds catches an unflagged or doubled button, which the few expected
        // places would miss.
        for (int n = 1; n <= 42; ++n) buttons += scene.count(content::list_button(n));
        EXPECT_EQ(buttons, static_cast<int>(c.flagged.size()));
        for (const Placed& p : c.expected) {
            const scene::Element* b = scene.find(content::list_button(p.hadith));
            ASSERT_NE(b, nullptr) << p.hadith;
            EXPECT_EQ(b->x, p.x) << p.hadith;
            EXPECT_EQ(b->y, p.y) << p.hadith;
        }
        // The cursor lives on the inactive Favourites button.
        const scene::Element* fav = nullptr;
        // find() would not return the button while it is inactive, so it is looked up among all
        // elements.
        for (const scene::Element* e : scene.elements()) {
            if (e->kind() == "btn_favourites") fav = e;
        }
        ASSERT_NE(fav, nullptr);
        const favourites::GridCursor* cursor = fav->data_if<favourites::GridCursor>();
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(cursor->btn_position_x, c.cursor_x);
        EXPECT_EQ(cursor->btn_position_y, c.cursor_y);
        EXPECT_EQ(cursor->button_count, static_cast<int>(c.flagged.size()));
    }
}

TEST(FavouritesGridTest, TouchingAFavouriteShowsItsTitleBannerAndLiftingElsewhereOpensNothing) {
    AppHarness app(favourites_ini({3, 33}));
    app.tap("btn_favourites");
    const scene::Element* button = app.scene().find("btn_hadith33");
    ASSERT_NE(button, nullptr);
    // The band follows the finger, not the button. Hadith 33 is the second button, at y = 160, so
    // the finger is at 170 and the band at 370.
    const double y = button->y + 10;
    app.press(button->x + 10, y);
    const scene::Element* bar = app.scene().find("highlight");
    EXPECT_EQ(bar->x, button->x);
    EXPECT_EQ(bar->y, button->y);
    bool band = false, title = false;
    for (const auto& call : app.renderer().last_frame()) {
        if (call.type == platform::headless::DrawCall::Type::rect && call.y == y + 200) band = true;
        if (call.type == platform::headless::DrawCall::Type::text && call.name == app.pack().title(33)) {
            title = true;
            // Checked only on the call that draws this title, as other text in the frame may use
            // other fonts.
            EXPECT_EQ(call.font, platform::Font::small);
        }
    }
    EXPECT_TRUE(band);
    EXPECT_TRUE(title);
    // The finger slides clear of both buttons before it lifts, so the release has no button under
    // it and the favourite touched first must not open.
    app.move(700, 1000);
    app.release(700, 1000);
    app.frames();
    EXPECT_EQ(app.scene().screen(), "menu");
    EXPECT_TRUE(app.scene().exists("favourites"));
    EXPECT_EQ(app.state().favourite_selected, 0);
}

TEST(FavouritesGridTest, FlagsAreReadAgainFromTheFileWhenTheScreenIsBuilt) {
    AppHarness app(favourites_ini({5}));
    // Changed from outside the app after the menu was entered; a flag only
    // in memory does not count.
    std::ofstream(app.settings_path()) << favourites_ini({9});
    app.state().favourite(12) = 1;
    app.tap("btn_favourites");
    EXPECT_TRUE(app.scene().exists("btn_hadith09"));
    EXPECT_FALSE(app.scene().exists("btn_hadith05"));
    EXPECT_FALSE(app.scene().exists("btn_hadith12"));
    // Reading the file replaces the flags rather than adding to them, so the one set only in
    // memory is gone.
    EXPECT_EQ(app.state().favourite(12), 0);
}

}  // namespace
