// Full recitation: play, pause, resume, stop, the loop control and the
// end-of-recitation countdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/catalogue.h"
#include "player/player_test_support.h"
#include "player/player.h"

namespace {

using player_test::Shown;
using Log = std::vector<std::string>;

// Hadith 12 is recited in 22 s: the end comes (22 + 1) x 60 frames after the press.
constexpr int hadith12_frames = 23 * 60;

TEST(Recitation, PlayPauseResumeStopWithTheirSoundsAndConfigurations) {
    Shown r(12);
    EXPECT_EQ(r.bar(), player_test::idle_loop_off);
    r.h.sound().clear_log();

    r.tap("btn_play_all");
    EXPECT_EQ(r.h.sound().log(), (Log{"play 12 10 once"}));
    EXPECT_EQ(r.bar(), player_test::sounding);
    EXPECT_EQ(r.h.state().audio_playing, 1);

    r.tap("pause");
    EXPECT_EQ(r.bar(), player_test::paused);
    EXPECT_EQ(r.h.state().paused, 1);
    EXPECT_EQ(r.h.state().audio_playing, 0);

    // Play after a pause resumes the paused sound instead of starting it anew.
    r.tap("btn_play_all");
    EXPECT_EQ(r.h.sound().log(), (Log{"play 12 10 once", "pause", "resume"}));
    EXPECT_EQ(r.bar(), player_test::sounding);
    EXPECT_EQ(r.h.state().paused, 1) << "resuming keeps the pause flag";

    // Pause, then stop: the paused sound is stopped and the next play starts afresh.
    r.tap("pause");
    r.tap("stop");
    EXPECT_EQ(r.bar(), player_test::idle_loop_off);
    EXPECT_EQ(r.h.state().paused, 0);
    EXPECT_EQ(r.h.state().timer, r.h.state().hadith_length);
    EXPECT_TRUE(r.h.sound().playing().empty());
    r.tap("btn_play_all");
    EXPECT_EQ(r.h.sound().log().back(), "play 12 10 once");
}

TEST(Recitation, PauseWithNothingSoundingDoesNothing) {
    Shown r(12);
    r.tap("btn_play_all");
    r.tap("pause");
    const std::size_t calls = r.h.sound().log().size();
    // pause is inactive when nothing sounds; made touchable by hand, its press still does nothing.
    r.h.scene().set_active("pause", true);
    r.tap("pause");
    EXPECT_EQ(r.h.sound().log().size(), calls);
    EXPECT_EQ(r.h.state().paused, 1);
}

TEST(Recitation, EveryEntryToTheReaderClearsTheSoundFlags) {
    testing_support::AppHarness h(player_test::settings(0));
    h.state().paused = 1;
    h.state().audio_playing = 1;
    h.state().playing = 705;
    h.tap("btn_start");
    EXPECT_EQ(h.state().paused, 0);
    EXPECT_EQ(h.state().audio_playing, 0);
    EXPECT_EQ(h.state().playing, 0);
}

// Opened from the favourites screen, the bar stays as laid out, play
// included, for the two frames before the favourite is shown.
TEST(Recitation, PlayBeforeAnyHadithIsShownDoesNothing) {
    testing_support::AppHarness h(player_test::settings(0) + "[favourites]\nfav7 = 1\n");
    h.tap("btn_favourites");
    h.tap(content::list_button(7));
    ASSERT_EQ(h.scene().screen(), "reader");
    ASSERT_EQ(h.state().hadith, 0);
    h.sound().clear_log();
    h.tap("btn_play_all");
    EXPECT_TRUE(h.sound().log().empty());
    EXPECT_EQ(h.state().audio_playing, 0);
    h.frames(30);
    ASSERT_EQ(h.state().hadith, 7);
    // The first play of the shown hadith starts its recitation.
    h.tap("btn_play_all");
    EXPECT_EQ(h.sound().log(), (Log{"play 7 10 once"}));
}

// In the same two frames a press on stop finds nothing to stop: the bar
// stays as laid out until the hand-over sets it to Idle.
TEST(Recitation, StopBeforeAnyHadithIsShownLeavesTheBarAsLaidOut) {
    testing_support::AppHarness h(player_test::settings(0) + "[favourites]\nfav7 = 1\n");
    h.tap("btn_favourites");
    h.tap(content::list_button(7));
    ASSERT_EQ(h.state().hadith, 0);
    h.press(h.scene().find("stop")->x + 10, h.scene().find("stop")->y + 10);
    ASSERT_EQ(h.state().hadith, 0);
    for (const char* kind : {"btn_play_all", "pause", "stop"}) EXPECT_TRUE(h.scene().exists(kind)) << kind;
    h.frames(30);
    EXPECT_EQ(h.state().hadith, 7);
    EXPECT_FALSE(h.scene().exists("stop"));
    EXPECT_FALSE(h.scene().exists("pause"));
    EXPECT_TRUE(h.scene().exists("btn_play_all"));
}

TEST(Recitation, LoopControlSavesAtOnceAndTheOtherFaceIgnoresTheSamePress) {
    Shown r(12);
    EXPECT_EQ(r.h.settings_text().find("loop = 1"), std::string::npos);
    r.tap("btn_loop_faded");
    EXPECT_EQ(r.h.state().loop, 1);
    EXPECT_EQ(r.bar(), player_test::idle_loop_on) << "btn_loop, now under the finger, did not take the press";
    EXPECT_NE(r.h.settings_text().find("loop = 1"), std::string::npos);
    r.tap("btn_loop");
    EXPECT_EQ(r.h.state().loop, 0);
    EXPECT_EQ(r.bar(), player_test::idle_loop_off);
    EXPECT_NE(r.h.settings_text().find("loop = 0"), std::string::npos);
    // The file keeps the tour setting it had.
    EXPECT_NE(r.h.settings_text().find("tool_tip = 0"), std::string::npos);
}

TEST(EndCountdown, LoopOffReturnsToIdleInTheFrameTheTimerReachesZero) {
    Shown r(12);
    ASSERT_EQ(r.h.state().hadith_length, hadith12_frames);
    r.h.press(r.h.scene().find("btn_play_all")->x + 10, r.h.scene().find("btn_play_all")->y + 10);
    // The press frame counts the first frame.
    EXPECT_EQ(r.h.state().timer, hadith12_frames - 1);
    r.h.release(0, 600);
    r.h.frames(hadith12_frames - 3);
    EXPECT_EQ(r.h.state().timer, 1);
    EXPECT_EQ(r.bar(), player_test::sounding);
    r.h.frames();
    EXPECT_EQ(r.bar(), player_test::idle_loop_off);
    EXPECT_EQ(r.h.state().timer, hadith12_frames);
    EXPECT_EQ(r.h.state().audio_playing, 0);
    // The reset stops no sound: the one-shot recitation has ended by itself.
    EXPECT_EQ(r.h.sound().log().back(), "play 12 10 once");
}

TEST(EndCountdown, PausedFramesDoNotCount) {
    Shown r(12);
    const int n = 300;
    r.tap("btn_play_all");  // two frames sounding: press and release
    r.h.frames(n - 2);
    r.tap("pause");         // the press frame no longer counts
    r.h.frames(5000);
    EXPECT_EQ(r.h.state().timer, hadith12_frames - n);
    EXPECT_EQ(r.bar(), player_test::paused);
    r.tap("btn_play_all");
    r.h.frames(hadith12_frames - n - 3);
    EXPECT_EQ(r.bar(), player_test::sounding);
    r.h.frames();
    EXPECT_EQ(r.bar(), player_test::idle_loop_off) << "the end comes hadith_length - n frames after the resume";
}

TEST(EndCountdown, LoopOnPlaysLoopingAndNeverEnds) {
    Shown r(12, 1);
    r.tap("btn_play_all");
    EXPECT_EQ(r.h.sound().log().back(), "play 12 10 loop");
    r.h.frames(3 * hadith12_frames);
    EXPECT_EQ(r.h.state().timer, hadith12_frames);
    EXPECT_EQ(r.bar(), player_test::sounding);
}

TEST(EndCountdown, WindowRunsFromMinus100ToZero) {
    struct Case {
        int timer;
        bool resets;
    };
    const Case cases[] = {{1, false}, {0, true}, {-50, true}, {-100, true}, {-101, false}, {-5000, false}};
    for (const Case& c : cases) {
        Shown r(12);
        r.tap("btn_play_all");
        // Paused, the countdown does not count, so the frame tests the value as set.
        r.tap("pause");
        r.h.state().timer = c.timer;
        r.h.frames();
        EXPECT_EQ(r.h.state().timer == r.h.state().hadith_length, c.resets) << c.timer;
        EXPECT_EQ(r.bar(), c.resets ? player_test::idle_loop_off : player_test::paused) << c.timer;
    }
}

}  // namespace
