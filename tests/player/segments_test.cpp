// Segment stepping: the range of previous and next, the eight steps of a
// step, the overlay's lifetime and the overlays that follow a scrolled page.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "demo_pack.h"
#include "player/player_test_support.h"
#include "player/player.h"

namespace {

using player_test::Shown;
using Log = std::vector<std::string>;
using Names = std::vector<std::string>;

// The position in state().playing is the hadith times 100 plus the segment: 700 means hadith 7
// with no segment stepped to yet, and 701 to 703 are its three segments. A press outside that
// range must leave position, sound and bar as they were.
TEST(SegmentStep, RangeOfPreviousAndNext) {
    Shown r(7);  // three segments
    r.h.sound().clear_log();
    // Before the first next, and on segment 1, previous does nothing at all.
    r.tap("btn_play_previous");
    EXPECT_EQ(r.h.state().playing, 700);
    EXPECT_TRUE(r.h.sound().log().empty());
    EXPECT_EQ(r.bar(), player_test::idle_loop_off);

    r.tap("btn_play_next");
    r.tap("btn_play_previous");
    EXPECT_EQ(r.h.state().playing, 701);
    r.tap("btn_play_next");
    r.tap("btn_play_next");
    // Each accepted step logs a stop and then a looping play, even the first one, when nothing was
    // sounding. Three accepted steps make six entries; the previous pressed on 701 left none.
    EXPECT_EQ(r.h.sound().log(), (Log{"stop", "play 701 10 loop", "stop", "play 702 10 loop", "stop",
                                      "play 703 10 loop"}));
    // On the last segment next does nothing: 703 keeps looping with its overlay.
    r.tap("btn_play_next");
    EXPECT_EQ(r.h.state().playing, 703);
    EXPECT_EQ(r.h.sound().log().size(), 6u);
    EXPECT_EQ(r.overlays(), (Names{"highlight703"}));
    r.tap("btn_play_previous");
    EXPECT_EQ(r.h.state().playing, 702);
    EXPECT_EQ(r.overlays(), (Names{"highlight702"}));
    EXPECT_EQ(r.h.sound().log().back(), "play 702 10 loop");
}

// A step has to take over from either state of the player: a full recitation in progress, or a
// segment that is paused.
TEST(SegmentStep, EndsAFullRecitationAndReplacesAPausedSoundWithoutResuming) {
    Shown r(5);
    r.tap("btn_play_all");
    // Cleared after the recitation has started, so that the log holds just what the step itself
    // asks for.
    r.h.sound().clear_log();
    r.tap("btn_play_next");
    EXPECT_EQ(r.h.sound().log(), (Log{"stop", "play 501 10 loop"}));
    EXPECT_EQ(r.bar(), player_test::sounding);

    r.tap("pause");
    ASSERT_EQ(r.h.state().paused, 1);
    r.tap("btn_play_next");
    // Unlike play after a pause, which resumes and keeps the pause flag, a step starts a new sound
    // and must clear the flag.
    EXPECT_EQ(r.h.state().paused, 0);
    EXPECT_EQ(r.h.state().audio_playing, 1);
    EXPECT_EQ(r.bar(), player_test::sounding);
    EXPECT_EQ(r.h.sound().log().back(), "play 502 10 loop");
    // The replaced sound must not be left in hand beside the new one.
    EXPECT_EQ(r.h.sound().sounding_count(), 1);
}

TEST(SegmentStep, StopRemovesTheOverlayAndKeepsThePosition) {
    Shown r(5);
    // From 500, three steps reach 503. Stop keeps that number, so the next step below goes on to
    // 504 and does not begin again at 501.
    for (int i = 0; i < 3; ++i) r.tap("btn_play_next");
    r.tap("stop");
    EXPECT_TRUE(r.overlays().empty());
    EXPECT_EQ(r.h.state().playing, 503);
    EXPECT_EQ(r.h.state().timer, r.h.state().hadith_length);
    EXPECT_EQ(r.bar(), player_test::idle_loop_off);
    r.tap("btn_play_next");
    EXPECT_EQ(r.h.sound().log().back(), "play 504 10 loop");
}

TEST(SegmentStep, LoopsForAnyLengthAndTheBarStaysSounding) {
    for (int loop : {0, 1}) {
        Shown r(12, loop);
        r.tap("btn_play_next");
        // For hadith 12 this is 10 x 1380 = 13800 frames. A countdown still armed from 1380 would
        // have passed through its window of 0 to -100 long before and set the bar back to idle.
        r.h.frames(10 * r.h.state().hadith_length);
        EXPECT_EQ(r.bar(), player_test::sounding) << loop;
        EXPECT_EQ(r.h.state().audio_playing, 1) << loop;
        // With the loop setting on the timer stands still at the full length. With it off the
        // timer has to end below timer_disarmed, so that it cannot end the looping segment.
        if (loop == 1) {
            EXPECT_EQ(r.h.state().timer, r.h.state().hadith_length);
        } else {
            EXPECT_LT(r.h.state().timer, player::timer_disarmed);
        }
        // The loop setting makes no audible difference: the segment loops.
        EXPECT_EQ(r.h.sound().log().back(), "play 1201 10 loop") << loop;
    }
}

// Of the actions tried here only pause keeps the overlay. Each runs on a freshly opened hadith,
// since several of them change the screen or the position.
TEST(SegmentOverlay, CreatedAtTheOriginAndKeptOnlyUntilTheNextChange) {
    struct Case {
        const char* what;
        void (*act)(Shown&);
        bool kept;
    };
    const Case cases[] = {
        {"pause", [](Shown& r) { r.tap("pause"); }, true},
        {"next", [](Shown& r) { r.tap("btn_play_next"); }, false},
        {"stop", [](Shown& r) { r.tap("stop"); }, false},
        {"English", [](Shown& r) { r.tap("eng_trans"); }, false},
        {"swipe", [](Shown& r) { r.h.drag(600, 600, 300, 600, 1); }, false},
        {"list control", [](Shown& r) { r.tap("hadith_selection"); }, false},
        {"back key", [](Shown& r) { r.h.back(); }, false},
    };
    for (const Case& c : cases) {
        Shown r(5);
        r.tap("btn_play_next");
        const scene::Element* overlay = r.h.scene().find("highlight501");
        ASSERT_NE(overlay, nullptr) << c.what;
        EXPECT_EQ(overlay->x, 0);
        EXPECT_EQ(overlay->y, 0);
        c.act(r);
        r.h.frames();
        // Looked up again by name, because the action may have removed the element that the
        // pointer above refers to. After next, highlight501 is gone but highlight502 is present,
        // which is why the count below allows one overlay.
        EXPECT_EQ(r.h.scene().exists("highlight501"), c.kept) << c.what;
        EXPECT_LE(r.overlays().size(), 1u) << c.what;
    }
}

TEST(SegmentOverlay, ThreeOverlaysDropTheCachedTexturesOnCreation) {
    struct Case {
        int hadith;
        bool drops;
    };
    for (const Case c : {Case{1, true}, Case{24, true}, Case{29, true}, Case{2, false}, Case{5, false}}) {
        Shown r(c.hadith);
        const int before = r.h.renderer().texture_releases();
        // Pressed without a release, so that the difference counts the releases of the press frame
        // alone. The finger is lifted later, away from the control.
        r.h.press(r.h.scene().find("btn_play_next")->x + 10, r.h.scene().find("btn_play_next")->y + 10);
        EXPECT_EQ(r.h.renderer().texture_releases() - before, c.drops ? 1 : 0) << c.hadith;
        // The second segment's overlay drops nothing.
        r.h.release(0, 600);
        // Counted afresh after the finger is lifted, so that only the second step can change it.
        const int after_first = r.h.renderer().texture_releases();
        r.tap("btn_play_next");
        EXPECT_EQ(r.h.renderer().texture_releases(), after_first) << c.hadith;
    }
}

// Where each segment's words lie in the demo pack.
const tools::SegmentBlock& block(int segment_id) {
    // Built on the first call and kept for the whole run, so the references returned into it stay
    // valid.
    static const tools::DemoPack pack = tools::describe_demo_pack(content::Catalogue());
    for (const tools::SegmentBlock& b : pack.segments) {
        if (b.segment_id == segment_id) return b;
    }
    throw std::runtime_error("no block " + std::to_string(segment_id));
}

// The y at which the overlay was drawn in the last frame, or a marker when it was not.
double drawn_y(Shown& r, const std::string& overlay) {
    const auto calls = r.h.renderer().images_named(overlay);
    // An overlay drawn twice in the frame also gives the marker, so a comparison with a part's y
    // fails for duplicates as well as for a missing overlay.
    return calls.size() == 1 ? calls.front().y : -99999;
}

TEST(SegmentOverlay, OverlaysOfHadith24StayOnTheirWordsWhileScrolled) {
    // Step to each segment, with the page dragged up 300 px and held there
    // while the step's press and a further drag of 100 px run.
    for (int segment = 1; segment <= 14; ++segment) {
        const int id = 2400 + segment;
        SCOPED_TRACE(id);
        Shown r(24);
        // Stops one segment short, so that the step under test happens on the scrolled page. For
        // segment 8 it is also the step from the first part to the second.
        for (int k = 1; k < segment; ++k) r.tap("btn_play_next");
        r.h.drag(360, 800, 360, 500);
        const scene::Element* part = r.h.scene().find(block(id).part);
        ASSERT_NE(part, nullptr);
        r.tap("btn_play_next");
        ASSERT_EQ(r.overlays(), (Names{"highlight" + std::to_string(id)}));
        // The overlay image is drawn in its part's coordinates, so its block
        // lies on the words when its y is the part's y.
        EXPECT_EQ(drawn_y(r, r.overlays().front()), part->y);
        // The drag from 800 to 500 moved the page by -300, and the step must not scroll it back.
        EXPECT_EQ(r.h.scene().find("hadith24_pg1_ar")->y, -300);

        // Also while the finger drags, in every frame.
        r.h.press(360, 700);
        for (int step = 1; step <= 4; ++step) {
            // Moves of 25 px go from 700 through 675, 650 and 625 to 600. The part's y is read
            // anew each time, so overlay and part are compared within the same frame.
            r.h.move(360, 700 - 25 * step);
            EXPECT_EQ(drawn_y(r, r.overlays().front()), part->y) << "step " << step;
        }
        r.h.release(360, 600);
        EXPECT_EQ(drawn_y(r, r.overlays().front()), part->y);
    }
}

TEST(SegmentOverlay, StepOntoTheSecondPartShowsTheOverlayAtThatPartsPlace) {
    struct Case {
        int hadith;
        int last_on_first_part;
    };
    // In all three, segment 7 is the last on the first part: for hadith 24, overlay 2407 is drawn
    // at 0 and 2408 at the top of the second part.
    for (const Case c : {Case{2, 7}, Case{24, 7}, Case{29, 7}}) {
        Shown r(c.hadith);
        for (int k = 0; k < c.last_on_first_part; ++k) r.tap("btn_play_next");
        const std::string first = content::segment_overlay(c.hadith * 100 + c.last_on_first_part);
        const std::string second = content::segment_overlay(c.hadith * 100 + c.last_on_first_part + 1);
        EXPECT_EQ(drawn_y(r, first), 0) << c.hadith;
        r.tap("btn_play_next");
        EXPECT_EQ(r.overlays(), (Names{second}));
        const scene::Element* lower = r.h.scene().find(r.h.app().catalogue().find(c.hadith)->arabic_parts[1]);
        ASSERT_NE(lower, nullptr);
        // Ties the demo pack's segment blocks to the catalogue's order of parts, on which the next
        // check depends.
        EXPECT_EQ(block(c.hadith * 100 + c.last_on_first_part + 1).part, lower->kind());
        EXPECT_EQ(drawn_y(r, second), lower->y) << c.hadith;
        // Without this, a second part lying at 0 would let an overlay left at the origin pass.
        EXPECT_GT(lower->y, 0);
    }
}

TEST(SegmentOverlay, PartsOfTheDemoPackAgreeWithTheFixedOverlays) {
    const content::ContentPack pack = tools::demo_pack_in_memory(content::Catalogue());
    const std::pair<const char*, const char*> fixed[] = {
        {"highlight201", "hadith02_pg1_ar"},  {"highlight210", "hadith02_pg2_ar"},
        {"highlight2401", "hadith24_pg1_ar"}, {"highlight2402", "hadith24_pg1_ar"},
        {"highlight2410", "hadith24_pg2_ar"}, {"highlight2901", "hadith29_pg1_ar"},
        {"highlight2902", "hadith29_pg1_ar"}, {"highlight2912", "hadith29_pg2_ar"},
    };
    for (const auto& [overlay, part] : fixed) EXPECT_EQ(pack.overlay_part(overlay), part) << overlay;
    EXPECT_EQ(pack.overlay_part("highlight501"), "");
}

// A line needs exactly two fields, and a carriage return at its end is tolerated. The comment, the
// lines with one and three fields, the overlay name "stopper" and the part name with path
// characters are each dropped without failing the parse.
TEST(SegmentOverlay, OverlayPartsFileKeepsOnlyWellFormedLines) {
    const auto parts = content::parse_overlay_parts(
        "highlight2403 hadith24_pg1_ar\r\n"
        "highlight2411 hadith24_pg2_ar\n"
        "# a comment\n"
        "highlight2404\n"
        "highlight2405 hadith24_pg1_ar extra\n"
        "stopper hadith24_pg1_ar\n"
        "highlight2406 ../../etc\n"
        "\n");
    EXPECT_EQ(parts, (std::map<std::string, std::string>{{"highlight2403", "hadith24_pg1_ar"},
                                                         {"highlight2411", "hadith24_pg2_ar"}}));
}

TEST(SegmentOverlay, PackOnDiskReadsItsOverlayParts) {
    testing_support::TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before the pack reads it.
    std::ofstream(dir.file("overlays.txt")) << "highlight2403 hadith24_pg1_ar\n";
    const content::ContentPack pack(dir.path());
    EXPECT_EQ(pack.overlay_part("highlight2403"), "hadith24_pg1_ar");
    EXPECT_EQ(pack.overlay_part("highlight2404"), "");
    // Without the file no overlay follows a part.
    testing_support::TempDir empty;
    EXPECT_EQ(content::ContentPack(empty.path()).overlay_part("highlight2403"), "");
}

}  // namespace
