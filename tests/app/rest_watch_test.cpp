// The app at rest: two steps in a row that change nothing, and never while
// anything moves, counts down or waits to be drawn.
#include "app/rest_watch.h"

#include <gtest/gtest.h>

#include "app/script.h"
#include "support/app_harness.h"

namespace {

const std::string tour_done = "[settings]\nloop = 0\ntool_tip = 0\n";

// Runs up to `limit` frames and says after how many the app came to rest (-1: never).
int frames_to_rest(testing_support::AppHarness& h, app::RestWatch& watch, int limit) {
    for (int n = 1; n <= limit; ++n) {
        const int drawn = h.renderer().frames_drawn();
        h.frames(1);
        if (watch.after_step(h.scene(), h.state(), h.renderer().frames_drawn() != drawn, h.app().desktop_idle()))
            return n;
    }
    return -1;
}

TEST(RestWatch, ComesToRestOnAStillScreenAndNotWhileAPageSlidesOrARecitationPlays) {
    testing_support::AppHarness h(tour_done);
    app::RestWatch watch;
    EXPECT_GE(frames_to_rest(h, watch, 10), 2);

    // The list's buttons, then a page sliding in and its opening countdown.
    h.tap("btn_start");
    watch.wake();
    h.tap("btn_hadith03");
    watch.wake();
    const int opening = frames_to_rest(h, watch, 200);
    // The slide (9 frames) and the opening's 22-frame countdown come first.
    EXPECT_GT(opening, 22);
    ASSERT_NE(opening, -1);
    EXPECT_TRUE(h.scene().exists("swipe_controller"));

    // A recitation counts its frames down: never at rest while it plays.
    h.tap("btn_play_all");
    watch.wake();
    EXPECT_EQ(frames_to_rest(h, watch, 300), -1);
    EXPECT_GT(h.state().timer, 0);
}

// The shot of the app without its frame number.
std::string still_picture(testing_support::AppHarness& h) {
    std::string shot = app::shot_json(h.app(), {});
    const auto at = shot.find("\"frame\"");
    return shot.erase(at, shot.find('\n', at) - at);
}

TEST(RestWatch, AtRestFramesWithoutInputChangeNothingAfterARecitationHasRunOut) {
    testing_support::AppHarness h(tour_done);
    app::RestWatch watch;
    h.open_from_list(12);
    h.tap("btn_play_all");
    watch.wake();
    // Hadith 12's recitation is 22 s: its countdown runs out after 23 s of frames.
    const int rest = frames_to_rest(h, watch, 23 * 60 + 600);
    ASSERT_GT(rest, 22 * 60);
    const std::string before = still_picture(h);
    h.frames(600);
    EXPECT_EQ(still_picture(h), before);
}

TEST(RestWatch, InputWaitingKeepsItAwake) {
    testing_support::AppHarness h(tour_done);
    app::RestWatch watch;
    ASSERT_NE(frames_to_rest(h, watch, 10), -1);
    watch.wake();
    h.frames(1);
    // Nothing changed, but a gesture still waits: no rest.
    EXPECT_FALSE(watch.after_step(h.scene(), h.state(), false, false));
    EXPECT_FALSE(watch.after_step(h.scene(), h.state(), false, false));
    // A step that presented a picture is no rest either.
    EXPECT_FALSE(watch.after_step(h.scene(), h.state(), true, true));
    EXPECT_FALSE(watch.after_step(h.scene(), h.state(), false, true));
    EXPECT_TRUE(watch.after_step(h.scene(), h.state(), false, true));
}

}  // namespace
