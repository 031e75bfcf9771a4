// What the desktop's media controls are told: the hadith's title on one line
// and the edition's name while it recites or is paused, the status, and the
// bar's controls that would act.
#include "app/media_state.h"

#include <gtest/gtest.h>

#include "demo_pack.h"
#include "support/app_harness.h"

namespace {

using app::MediaState;
using Status = app::MediaState::Status;
using testing_support::AppHarness;

const std::string tour_done = "[settings]\nloop = 0\ntool_tip = 0\n";

MediaState now(AppHarness& h) { return app::media_state(h.app(), h.pack()); }

TEST(MediaState, FollowsTheRecitationAndTheBar) {
    AppHarness h(tour_done);
    MediaState menu = now(h);
    EXPECT_EQ(menu.status, Status::stopped);
    EXPECT_EQ(menu.title, "");
    EXPECT_EQ(menu.edition, tools::demo_edition_name);
    EXPECT_FALSE(menu.can_play || menu.can_pause || menu.can_stop || menu.can_previous || menu.can_next);

    // A two-line title is told on one line.
    h.open_from_list(10);
    const MediaState idle = now(h);
    EXPECT_EQ(idle.status, Status::stopped);
    EXPECT_EQ(idle.hadith, 0);
    EXPECT_EQ(idle.title, "");
    EXPECT_TRUE(idle.can_play && idle.can_previous && idle.can_next);
    EXPECT_FALSE(idle.can_pause || idle.can_stop);

    h.tap("btn_play_all");
    const MediaState playing = now(h);
    EXPECT_EQ(playing.status, Status::playing);
    EXPECT_EQ(playing.hadith, 10);
    EXPECT_EQ(playing.title, "Hadith 10: on honesty and the reward of kindness");
    EXPECT_TRUE(playing.can_pause && playing.can_stop);
    EXPECT_FALSE(playing.can_play);
    EXPECT_NE(playing, idle);

    h.tap("pause");
    const MediaState paused = now(h);
    EXPECT_EQ(paused.status, Status::paused);
    EXPECT_EQ(paused.title, playing.title);
    EXPECT_TRUE(paused.can_play);
    EXPECT_FALSE(paused.can_pause);

    // Steps that change nothing tell nothing new.
    h.frames(30);
    EXPECT_EQ(now(h), paused);
}

TEST(MediaState, APackWithoutAnEditionNameGivesTheAppsName) {
    AppHarness h(tour_done);
    h.pack().set_edition_name("");
    EXPECT_EQ(now(h).edition, app::app_display_name);
    h.pack().set_edition_name("My edition");
    EXPECT_EQ(now(h).edition, "My edition");
}

}  // namespace
