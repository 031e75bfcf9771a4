// The reader screen's set-up on entry and the bar's configurations.
#include <gtest/gtest.h>

#include <string>

#include "bar/bar.h"
#include "content/rules.h"
#include "reader/reader_test_support.h"

namespace {

using reader_test::any_of;
using reader_test::is_active;
using testing_support::AppHarness;

// Both forms of the translation control are listed although only one exists at a time: is_active
// is also false for a kind that is not in the scene.
const char* const list_mode_inactive[] = {"btn_play_all", "btn_play_next", "btn_play_previous", "stop",
                                          "pause",        "hadith_selection", "eng_trans_decoy", "eng_trans"};

// Reads the height from the pack's layout, so the tests compare positions with the laid-out place
// and not with a fixed number. Without such an entry it records a failure and returns 0, and the
// calling test goes on.
double favourite_layout_y(AppHarness& h) {
    for (const auto& entry : h.pack().layout("reader")->entries) {
        if (entry.kind == "btn_favourite") return entry.y;
    }
    ADD_FAILURE() << "no favourite control in the reader layout";
    return 0;
}

TEST(ReaderScreen, StartOpensListModeWithOnlyMenuButtonAndListTouchable) {
    AppHarness h;
    // Filled with non-zero values first, so the zeros checked after entry show that the reader
    // cleared them.
    h.state().playing = 503;
    h.state().paused = 1;
    h.state().audio_playing = 1;
    h.tap("btn_start");
    h.frames();
    auto& s = h.scene();
    ASSERT_EQ(s.screen(), "reader");

    // Reader entry clears the sound variables.
    EXPECT_EQ(h.state().playing, 0);
    EXPECT_EQ(h.state().paused, 0);
    EXPECT_EQ(h.state().audio_playing, 0);

    for (const char* kind : list_mode_inactive) {
        EXPECT_FALSE(is_active(s, kind)) << kind;
        EXPECT_TRUE(h.renderer().images_named(kind).empty()) << kind;
    }
    // The placeholders differ from the controls above: they are found in the scene but invisible,
    // so nothing of them is drawn.
    for (const bar::PlayerControl& control : bar::player_controls) {
        const std::string kind(control.placeholder);
        ASSERT_NE(s.find(kind), nullptr) << kind;
        EXPECT_FALSE(s.find(kind)->visible) << kind;
        EXPECT_TRUE(h.renderer().images_named(kind).empty()) << kind;
    }
    // The loop pair is not merely switched off here; any_of sees inactive elements too, so null
    // means it has not been created yet.
    EXPECT_EQ(any_of(s, "btn_loop"), nullptr);
    EXPECT_EQ(any_of(s, "btn_loop_faded"), nullptr);
    // The favourite control stays active, out of sight below the screen.
    const scene::Element* favourite = s.find("btn_favourite");
    ASSERT_NE(favourite, nullptr);
    EXPECT_EQ(favourite->y, favourite_layout_y(h) + content::favourite_drop);
    EXPECT_GE(favourite->y, s.height());
    EXPECT_TRUE(is_active(s, "btn_menu"));
    EXPECT_TRUE(is_active(s, "btn_hadith01"));
    EXPECT_TRUE(is_active(s, "btn_hadith42"));
    EXPECT_TRUE(is_active(s, "btn_controller"));
    // The stopper already waits just left of the screen before any page exists, ready to halt the
    // first one that slides in.
    ASSERT_NE(s.find("stopper"), nullptr);
    EXPECT_EQ(s.find("stopper")->x, -32);
}

TEST(ReaderScreen, TranslationControlFormFollowsTheTourSetting) {
    struct Case {
        int tool_tip;
        const char* present;
        const char* absent;
    };
    const Case cases[] = {
        {1, "eng_trans_decoy", "eng_trans"},
        {0, "eng_trans", "eng_trans_decoy"},
    };
    for (const Case& c : cases) {
        AppHarness h;
        // Must be set before the tap, because the form is already settled once the reader has been
        // entered.
        h.state().tool_tip = c.tool_tip;
        h.tap("btn_start");
        h.frames();
        // any_of is used because the control is there but inactive at this point; is_active alone
        // could not tell that from a missing one.
        EXPECT_NE(any_of(h.scene(), c.present), nullptr) << c.tool_tip;
        EXPECT_EQ(any_of(h.scene(), c.absent), nullptr) << c.tool_tip;
        // Either form is inactive in list mode and comes on with a hadith.
        EXPECT_FALSE(is_active(h.scene(), c.present));
        h.tap("btn_hadith05");
        EXPECT_TRUE(is_active(h.scene(), c.present)) << c.tool_tip;
    }
}

TEST(ReaderScreen, OpenedFromFavouritesKeepsTheBarAsLaidOut) {
    AppHarness h;
    h.state().favourite_selected = 1;
    // Goes to the reader with only the flag set and no chosen hadith, so the checks see the bar as
    // entry leaves it, before an opening changes it.
    h.scene().go_to("reader");
    h.frames();
    auto& s = h.scene();
    ASSERT_EQ(s.screen(), "reader");
    for (const char* kind : {"btn_play_all", "btn_play_next", "btn_play_previous", "stop", "pause",
                             "hadith_selection", "eng_trans_decoy"})
        EXPECT_TRUE(is_active(s, kind)) << kind;
    for (const bar::PlayerControl& c : bar::player_controls) EXPECT_TRUE(s.find(c.placeholder)->visible) << c.placeholder;
    ASSERT_NE(s.find("btn_favourite"), nullptr);
    // The height is the layout's own, with no favourite_drop added: the control is moved out of
    // sight only when the reader starts in list mode.
    EXPECT_EQ(s.find("btn_favourite")->y, favourite_layout_y(h));
    // btn_controller leaves at once, having cleared the shown hadith and the choice.
    EXPECT_EQ(any_of(s, "btn_controller"), nullptr);
    EXPECT_EQ(h.state().hadith, 0);
    EXPECT_EQ(h.state().selected_btn, 0);
}

TEST(ReaderScreen, OpeningAHadithSetsTheIdleConfiguration) {
    for (int loop : {0, 1}) {
        AppHarness h;
        h.state().loop = loop;
        h.open_from_list(5);
        auto& s = h.scene();
        for (const char* kind : {"btn_play_all", "btn_play_previous", "btn_play_next", "hadith_selection",
                                 "eng_trans_decoy", "btn_menu"})
            EXPECT_TRUE(is_active(s, kind)) << kind;
        // Nothing plays yet, so stop and pause remain off while the play and stepping controls
        // come on.
        EXPECT_FALSE(is_active(s, "stop"));
        EXPECT_FALSE(is_active(s, "pause"));
        // Both loop controls exist at one place, one play-control width left of play.
        const scene::Element* on = any_of(s, "btn_loop");
        const scene::Element* off = any_of(s, "btn_loop_faded");
        ASSERT_NE(on, nullptr);
        ASSERT_NE(off, nullptr);
        // Exactly one of the two is active: with loop = 1 it is btn_loop, with loop = 0 it is
        // btn_loop_faded. They share one position, so both being active would put two controls
        // under the same touch.
        EXPECT_EQ(on->active(), loop == 1);
        EXPECT_EQ(off->active(), loop == 0);
        const scene::Element* play = s.find("btn_play_all");
        EXPECT_EQ(on->x, play->x - play->width);
        EXPECT_EQ(off->x, on->x);
        EXPECT_EQ(on->y, play->y);
        for (const bar::PlayerControl& c : bar::player_controls) EXPECT_TRUE(s.find(c.placeholder)->visible) << c.placeholder;
        // Entry to list mode lowered the control by favourite_drop; the opening has to raise it by
        // the same amount to bring it back to its laid-out height.
        EXPECT_EQ(s.find("btn_favourite")->y, favourite_layout_y(h));
        for (int n = 1; n <= 42; ++n) EXPECT_EQ(s.find(content::list_button(n)), nullptr) << n;
    }
}

TEST(ReaderScreen, ListAfterAHadithShowsTheSteppingPlaceholdersAndNoLoopPair) {
    for (int loop : {0, 1}) {
        // Back from the English page, the translation control's other face.
        AppHarness h("[settings]\ntool_tip = 0\nloop = " + std::to_string(loop) + "\n");
        h.open_from_list(5);
        auto& s = h.scene();
        h.tap("eng_trans");
        ASSERT_TRUE(is_active(s, "arabic_trans"));
        h.tap("hadith_selection");
        h.frames();
        for (const char* kind : list_mode_inactive) EXPECT_FALSE(is_active(s, kind)) << kind;
        EXPECT_FALSE(is_active(s, "arabic_trans"));
        EXPECT_EQ(any_of(s, "btn_loop"), nullptr);
        EXPECT_EQ(any_of(s, "btn_loop_faded"), nullptr);
        // List mode after a hadith is not the same as on first entry: there all the placeholders
        // are hidden, here the two for stepping stay visible and are drawn once each.
        for (const char* kind : {"btn_play_faded", "pause_faded", "stop_faded"})
            EXPECT_FALSE(s.find(kind)->visible) << kind;
        for (const char* kind : {"btn_play_previous_faded", "btn_play_next_faded"}) {
            EXPECT_TRUE(s.find(kind)->visible) << kind;
            EXPECT_EQ(h.renderer().images_named(kind).size(), 1u) << kind;
        }
        // The control is dropped again by the same distance, measured from the layout, so going
        // back and forth does not add up.
        EXPECT_EQ(s.find("btn_favourite")->y, favourite_layout_y(h) + content::favourite_drop);
        EXPECT_TRUE(is_active(s, "btn_menu"));
    }
}

TEST(ReaderScreen, DrawsPagesBelowTheBarAndPlaceholdersBelowTheirControls) {
    AppHarness h;
    h.open_from_list(5);
    // The calls are in drawing order, so a higher index means drawn later and therefore on top.
    const auto& calls = h.renderer().last_frame();
    auto index_of = [&](const std::string& name) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == name) return static_cast<int>(i);
        }
        // A name that was not drawn gives -1, which would pass as the smaller side of a
        // comparison. The page is therefore asserted to be at 0 or more first, and the chain from
        // page to base to placeholder to play control then proves that each of them was drawn.
        return -1;
    };
    ASSERT_GE(index_of("hadith05_ar"), 0);
    EXPECT_LT(index_of("hadith05_ar"), index_of("base"));
    EXPECT_LT(index_of("base"), index_of("btn_play_faded"));
    EXPECT_LT(index_of("btn_play_faded"), index_of("btn_play_all"));
    EXPECT_LT(index_of("btn_play_next_faded"), index_of("btn_play_next"));
}

}  // namespace
