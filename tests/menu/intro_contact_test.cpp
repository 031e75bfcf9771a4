// The intro screen's drag scrolling with its two limits, and the contact screen.
#include <gtest/gtest.h>

#include "support/app_harness.h"

namespace {

using testing_support::AppHarness;

// Tests call enter() first; the accessors look the parts up afresh each time and dereference the
// result, so they are valid only on the intro screen.
class IntroTest : public ::testing::Test {
protected:
    // Sizes the two intro parts before the screen is entered.
    void enter(int h1, int h2) {
        app.pack().set_image_size("intro_pg1", {720, h1});
        app.pack().set_image_size("intro_pg2", {720, h2});
        app.tap("btn_intro");
        ASSERT_EQ(app.scene().screen(), "intro");
    }
    scene::Element& upper() { return *app.scene().find("intro_pg1"); }
    scene::Element& lower() { return *app.scene().find("intro_pg2"); }
    double hb() { return app.scene().find("base")->height; }
    double screen_h() { return app.scene().height(); }

    AppHarness app;
};

TEST_F(IntroTest, EntryPlacesBothPartsAtTheTop) {
    enter(1100, 900);
    app.frames();
    EXPECT_EQ(upper().y, 0);
    EXPECT_EQ(lower().x, 0);
    EXPECT_EQ(lower().y, 1100);
    EXPECT_EQ(app.scene().count("intro_pg2"), 1);
}

TEST_F(IntroTest, DragMovesFreelyWhileHeldAndTheLimitsApplyOnRelease) {
    enter(1100, 900);
    // The two parts are 1100 + 900 = 2000 high. With a screen of 1280 and a bar of 96 this would
    // be 1280 - 96 - 2000 = -816.
    const double end_y = screen_h() - hb() - 2000;  // the lower part resting on the bar

    struct Case {
        const char* what;
        double from, to;        // finger y
        double held, released;  // page y while held and after the release
    };
    // The cases share one app, and each starts where the one before left the page, so their order
    // matters. While held, y is the earlier y plus to - from: -300 + (700 - 800) = -400, then -400
    // + (0 - 1000) = -1400, which the release brings back to end_y.
    const Case cases[] = {
        {"down from the top jumps back to 0", 400, 700, 300, 0},
        {"a little up stays where it is put", 900, 600, -300, -300},
        {"press and release without movement", 500, 500, -300, -300},
        {"on from there keeps its anchor", 800, 700, -400, -400},
        {"up beyond the end rests on the bar", 1000, 0, -1400, end_y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.press(360, c.from);
        app.move(360, c.to);
        EXPECT_EQ(upper().y, c.held);
        EXPECT_EQ(lower().y, c.held + 1100);
        app.release(360, c.to);
        EXPECT_EQ(upper().y, c.released);
        EXPECT_EQ(lower().y, c.released + 1100);
        EXPECT_EQ(upper().x, 0);
        EXPECT_EQ(lower().x, 0);
    }
    EXPECT_EQ(lower().y + lower().height, screen_h() - hb());
}

TEST_F(IntroTest, ContentShorterThanTheSpaceAboveTheBarAlwaysRestsOnIt) {
    enter(300, 200);
    // The parts are 300 + 200 = 500 high, less than the space, so rest is positive and the page
    // hangs below the top.
    const double rest = screen_h() - hb() - 500;
    // Even a tap applies both limits; the bottom one comes last and wins.
    app.tap(360, 600);
    EXPECT_EQ(upper().y, rest);
    app.press(360, 200);
    app.move(360, 0);
    app.release(360, 0);
    EXPECT_EQ(upper().y, rest);
    app.press(360, 200);
    app.move(360, 900);
    // Even here the limits wait for the release: the finger has moved 900 - 200 = 700 and the page
    // follows in full.
    EXPECT_EQ(upper().y, rest + 700);
    app.release(360, 900);
    EXPECT_EQ(upper().y, rest);
    EXPECT_EQ(lower().y, rest + 300);
}

TEST_F(IntroTest, ReentryStartsAtTheTopAgain) {
    enter(1100, 900);
    app.drag(360, 900, 360, 400);
    ASSERT_LT(upper().y, 0);
    app.back();
    ASSERT_EQ(app.scene().screen(), "menu");
    app.tap("btn_intro");
    app.frames();
    EXPECT_EQ(upper().y, 0);
    EXPECT_EQ(lower().y, 1100);
    // Leaving and entering again must not leave a second lower part from the first visit.
    EXPECT_EQ(app.scene().count("intro_pg2"), 1);
}

TEST(IntroContactTest, BackKeyReturnsToAFreshMenuFromBothScreens) {
    for (const char* button : {"btn_intro", "btn_contact"}) {
        SCOPED_TRACE(button);
        AppHarness app;
        app.tap(button);
        ASSERT_NE(app.scene().screen(), "menu");
        // Leftovers planted by hand, to show that entering the menu clears them whichever screen
        // it is entered from.
        app.state().selected_btn_temp = 9;
        app.state().favourite_selected = 1;
        app.back();
        EXPECT_EQ(app.scene().screen(), "menu");
        EXPECT_EQ(app.state().selected_btn_temp, 0);
        EXPECT_EQ(app.state().favourite_selected, 0);
        // The back key ends the app on the menu itself, so the press that leaves these screens
        // must not be handled by the menu as well.
        EXPECT_FALSE(app.system().quit_requested());
        EXPECT_NE(app.scene().find("btn_start"), nullptr);
    }
}

TEST(IntroContactTest, IconOpensTheConfiguredAddressAndStaysOnContact) {
    app::AppOptions options;
    options.contact_url = "https://www.example.org/maker";
    AppHarness app("", options);
    app.tap("btn_contact");
    app.tap(100, 400);  // the text itself opens nothing
    EXPECT_TRUE(app.system().opened_urls.empty());
    app.tap("fb_icon");
    // An ASSERT because the next line indexes the first entry. The size of 1 also shows that one
    // tap opens the address once.
    ASSERT_EQ(app.system().opened_urls.size(), 1u);
    EXPECT_EQ(app.system().opened_urls[0], "https://www.example.org/maker");
    // One more frame, so that a screen change requested by the tap would have time to show.
    app.frames();
    EXPECT_EQ(app.scene().screen(), "contact");
}

}  // namespace
