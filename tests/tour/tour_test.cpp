// The first-use tour: its steps, the pointer's glide, its end and a tour cut short.
#include <gtest/gtest.h>

#include <string>

#include "content/catalogue.h"
#include "support/app_harness.h"
#include "tour/tour.h"

namespace {

using testing_support::AppHarness;

// Listed in tour order, from step 1 to step 6; caption() goes through them all to find which one
// is showing.
const char* const captions[] = {"tool_tip_loop", "tool_tip_play", "tool_tip_previous",
                                "tool_tip_next", "tool_tip_stop", "tool_tip_pause"};

class TourTest : public ::testing::Test {
protected:
    // The text is handed to the harness as the saved settings. With the empty default the tour is
    // still due, as the tests below find tool_tip at 1.
    explicit TourTest(const std::string& settings = "") : app(settings) {}

    // Opens hadith `n` from the list and runs the frames until the swipe
    // controller has just been created.
    void start(int n = 5) {
        // Start is tapped only from the menu, so a test can call start() again both after going
        // back to the menu and after returning to the list.
        if (app.scene().screen() == "menu") app.tap("btn_start");
        ASSERT_EQ(app.scene().screen(), "reader");
        app.tap(content::list_button(n));
        // One frame at a time, so the loop ends on the very frame the controller appears and the
        // tests can still see an opacity of 0. After 30 frames it gives up and the check below
        // fails.
        for (int i = 0; i < 30 && !app.scene().exists("swipe_controller"); ++i) app.frames();
        ASSERT_TRUE(app.scene().exists("swipe_controller"));
    }
    scene::Element* pointer() { return app.scene().find("tool_tip_pointer"); }
    // Gives the first element of that kind. A kind that is not in the scene throws with its name,
    // which fails the test more clearly than a null pointer would.
    const scene::Element& control(const char* kind) {
        for (const scene::Element* e : app.scene().elements()) {
            if (e->kind() == kind) return *e;
        }
        throw std::runtime_error(std::string("no ") + kind);
    }
    // The one caption on screen, or "" when there is none or more than one.
    std::string caption() {
        // count() is summed, not just exists(), so the same caption created twice also gives "".
        std::string found;
        int n = 0;
        for (const char* c : captions) {
            n += app.scene().count(c);
            if (app.scene().exists(c)) found = c;
        }
        return n == 1 ? found : "";
    }
    // A release away from every control.
    void lift() { app.tap(360, 600); }
    // Ends when the pointer rests, when it is gone, or after `limit` frames. At the glide's 15 px
    // per frame the default of 60 covers 900 px.
    void run_until_pointer_rests(int limit = 60) {
        for (int i = 0; i < limit && pointer() && pointer()->speed != 0; ++i) app.frames();
    }

    AppHarness app;
};

TEST_F(TourTest, StartsWithThePointerOverTheLoopControlFadingIn) {
    start();
    const scene::Element& play = control("btn_play_all");
    ASSERT_NE(pointer(), nullptr);
    EXPECT_EQ(pointer()->x, play.x - play.width / 2.0);
    EXPECT_EQ(pointer()->y, play.y);
    EXPECT_EQ(pointer()->opacity, 0);
    EXPECT_EQ(pointer()->data<tour::Step>().pointer_position, 1);
    ASSERT_EQ(caption(), "tool_tip_loop");
    const scene::Element* loop = app.scene().find("tool_tip_loop");
    EXPECT_EQ(loop->x, app.scene().width() / 2.0);
    // The first caption sits 6 px lower than the later ones, which are placed a full pointer
    // height above the pointer.
    EXPECT_EQ(loop->y, play.y - (pointer()->height - 6));
    EXPECT_EQ(loop->opacity, 0);

    // Half opacity after 25 frames is 0.02 per frame, so the fade is complete after 50. The 40
    // frames that follow run past that point and show that the opacity stays at 1. The half-way
    // check allows a tiny error because repeated 0.02 steps do not add up exactly.
    app.frames(25);
    EXPECT_NEAR(pointer()->opacity, 0.5, 1e-9);
    EXPECT_NEAR(app.scene().find("tool_tip_loop")->opacity, 0.5, 1e-9);
    app.frames(40);
    EXPECT_EQ(pointer()->opacity, 1);
    EXPECT_EQ(app.scene().find("tool_tip_loop")->opacity, 1);
    EXPECT_EQ(pointer()->speed, 0);
}

TEST_F(TourTest, SixReleasesWalkTheControlsAndTheEndWaitsForTheCaption) {
    start();
    app.frames(60);
    const scene::Element& prev = control("btn_play_previous");
    const scene::Element& next = control("btn_play_next");
    // Stop and Pause are looked up in their faded forms, the ones on screen here; control() would
    // throw for a kind that is absent.
    const scene::Element& stop = control("stop_faded");
    const scene::Element& pause = control("pause_faded");
    // Each row holds a caption and the place where the pointer comes to rest with it: the left
    // edge of Previous for Play, then the right edge of the caption's own control for the other
    // four.
    const struct {
        const char* caption;
        double target_x, target_y;
    } steps[] = {
        {"tool_tip_play", prev.x - prev.width / 2.0, prev.y},
        {"tool_tip_previous", prev.x + prev.width / 2.0, prev.y},
        {"tool_tip_next", next.x + next.width / 2.0, next.y},
        {"tool_tip_stop", stop.x + stop.width / 2.0, stop.y},
        {"tool_tip_pause", pause.x + pause.width / 2.0, pause.y},
    };
    int step = 1;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.caption);
        // Read before the release, because the new caption is placed from the height the pointer
        // had at that moment.
        const double pointer_y = pointer()->y;
        lift();
        ++step;
        EXPECT_EQ(pointer()->data<tour::Step>().pointer_position, step);
        ASSERT_EQ(caption(), s.caption);
        const scene::Element* c = app.scene().find(s.caption);
        EXPECT_EQ(c->x, app.scene().width() / 2.0);
        EXPECT_EQ(c->y, pointer_y - pointer()->height);
        EXPECT_EQ(c->opacity, 1);
        EXPECT_EQ(pointer()->speed, 15);
        // The glide has to finish before the next release, since a release during it would send
        // the pointer on to a new target.
        run_until_pointer_rests();
        EXPECT_EQ(pointer()->x, s.target_x);
        EXPECT_EQ(pointer()->y, s.target_y);
    }

    // The seventh step sends pointer and caption off to the right; the
    // pointer stood at the right edge, so it is gone at once.
    const double caption_x = app.scene().find("tool_tip_pause")->x;
    app.release(360, 600);
    EXPECT_FALSE(app.scene().exists("tool_tip_pointer"));
    scene::Element* pause_caption = app.scene().find("tool_tip_pause");
    ASSERT_NE(pause_caption, nullptr);
    EXPECT_EQ(pause_caption->speed, 60);
    // One step of 60 px has already been made, so a release also runs one frame; the loop below
    // counts its frames by that.
    EXPECT_EQ(pause_caption->x, caption_x + 60);
    // Noted while the decoy still exists, to check later that the real control takes exactly its
    // place.
    const double decoy_x = control("eng_trans_decoy").x;
    int frames = 0;
    // The limit of 100 keeps the test from hanging if the caption never leaves.
    while (app.scene().exists("tool_tip_pause") && frames < 100) {
        // Partly on screen: the tour is not over yet.
        EXPECT_LT(app.scene().find("tool_tip_pause")->x, app.scene().width());
        EXPECT_EQ(app.state().tool_tip, 1);
        EXPECT_TRUE(app.scene().exists("eng_trans_decoy"));
        app.release(360, 600);  // further releases change nothing
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // from x = W / 2 + 60 at 60 px per frame
    EXPECT_FALSE(app.scene().exists("tool_tip_pause"));
    EXPECT_FALSE(app.scene().exists("tool_tip_pointer"));
    // The tour counts as done only once the caption has gone: the flag drops to 0 and the decoy
    // gives way to the real control together.
    EXPECT_EQ(app.state().tool_tip, 0);
    EXPECT_FALSE(app.scene().exists("eng_trans_decoy"));
    const scene::Element* eng = app.scene().find("eng_trans");
    ASSERT_NE(eng, nullptr);
    EXPECT_EQ(eng->x, decoy_x);

    // The real translation control works at once, on the same screen.
    app.tap("eng_trans");
    EXPECT_TRUE(app.scene().exists("arabic_trans"));
    EXPECT_TRUE(app.scene().exists("hadith05_en"));

    // Saved at once: the next run shows no tour.
    AppHarness restarted(app.settings_text());
    EXPECT_EQ(restarted.state().tool_tip, 0);
}

TEST_F(TourTest, TwoQuickReleasesGlideOnToThePreviousControl) {
    start();
    // With no frames run in between, the second release replaces the first target, so the pointer
    // passes the left edge of Previous without resting there.
    lift();
    lift();
    ASSERT_EQ(caption(), "tool_tip_previous");
    const scene::Element& prev = control("btn_play_previous");
    const double target = prev.x + prev.width / 2.0;
    double x = pointer()->x;
    while (pointer()->speed != 0) {
        app.frames();
        // Steps are 15 px until the last, which is shortened to land on the target: with 40 px to
        // go they are 15, 15 and 10.
        EXPECT_EQ(pointer()->x, std::min(x + 15, target));
        x = pointer()->x;
    }
    EXPECT_EQ(pointer()->x, target);
}

TEST_F(TourTest, ASwipeLeavesTheTourRunningAndAdvancesIt) {
    start(5);
    // A drag of 300 px to the left turns to the next hadith, and its release counts as a tour step
    // too, hence position 2.
    app.drag(600, 500, 300, 500);
    EXPECT_EQ(app.state().hadith, 6);
    ASSERT_NE(pointer(), nullptr);
    EXPECT_EQ(pointer()->data<tour::Step>().pointer_position, 2);
    EXPECT_EQ(caption(), "tool_tip_play");
}

TEST_F(TourTest, ReturnToTheListAtStepFourStartsOverAtStepOne) {
    start(5);
    // Three releases lead from step 1 to step 4.
    for (int i = 0; i < 3; ++i) lift();
    ASSERT_EQ(caption(), "tool_tip_next");
    app.tap("hadith_selection");
    EXPECT_FALSE(app.scene().exists("tool_tip_pointer"));
    EXPECT_EQ(caption(), "");
    // Leaving the reader does not finish the tour, so it is still due when a hadith is opened
    // again, even a different one.
    EXPECT_EQ(app.state().tool_tip, 1);
    start(9);
    ASSERT_NE(pointer(), nullptr);
    EXPECT_EQ(pointer()->data<tour::Step>().pointer_position, 1);
    EXPECT_EQ(pointer()->opacity, 0);
    EXPECT_EQ(caption(), "tool_tip_loop");
    EXPECT_EQ(app.scene().count("tool_tip_pointer"), 1);
}

TEST_F(TourTest, TourCutShortStartsAgainAtStepOne) {
    start();
    for (int i = 0; i < 3; ++i) lift();
    ASSERT_EQ(caption(), "tool_tip_next");
    app.tap("btn_menu");
    ASSERT_EQ(app.scene().screen(), "menu");
    start();
    EXPECT_EQ(app.state().tool_tip, 1);
    ASSERT_NE(pointer(), nullptr);
    EXPECT_EQ(pointer()->data<tour::Step>().pointer_position, 1);
    EXPECT_EQ(caption(), "tool_tip_loop");
    // Exactly one pointer shows that nothing of the interrupted tour was left in the scene.
    EXPECT_EQ(app.scene().count("tool_tip_pointer"), 1);
}

class DoneTourTest : public TourTest {
protected:
    // The saved state that a finished tour leaves behind.
    DoneTourTest() : TourTest("[settings]\ntool_tip = 0\n") {}
};

TEST_F(DoneTourTest, NoTourOnceItIsDone) {
    start();
    // A few more frames, in case a tour were to appear late.
    app.frames(5);
    EXPECT_FALSE(app.scene().exists("tool_tip_pointer"));
    EXPECT_EQ(caption(), "");
    EXPECT_TRUE(app.scene().exists("eng_trans"));
    EXPECT_FALSE(app.scene().exists("eng_trans_decoy"));
}

}  // namespace
