// Tests of the soak itself: the script text, the shrinker, the generator's
// determinism, and that each invariant does fail on a state that breaks it.
#include <gtest/gtest.h>

#include <fstream>

#include "content/catalogue.h"
#include "scene/scene.h"
#include "soak/generator.h"
#include "soak/invariants.h"
#include "soak/shrink.h"
#include "soak/soak.h"
#include "soak/soak_event.h"
#include "soak/soak_run.h"

namespace soak {
namespace {

using E = SoakEvent;

// Writes one event of each type and reads the text back, so a type that loses a field on the way
// shows up as unequal lists. The wait costs 7 frames and the six other events one each, which
// gives the 13 at the end.
TEST(SoakScript, WritesAndReadsTheScriptCommands) {
    const EventList events = {E::press(10, 20), E::move(-5, 1300), E::wait(7), E::back(), E::release(0, 0),
                              E::desktop_key(1), E::wheel(-2.35)};
    const std::string text = to_script(events);
    EXPECT_EQ(text, "press 10 20\nmove -5 1300\nwait 7\nback\nrelease 0 0\nkey pageup\nwheel -2.35\n");
    EventList back_in;
    std::string error;
    // The leading comment line and the empty last line must both be skipped without adding an
    // event.
    ASSERT_TRUE(parse_script("# a comment\n" + text + "\n", back_in, error)) << error;
    EXPECT_EQ(back_in, events);
    EXPECT_EQ(total_frames(events), 13);
}

TEST(SoakScript, RejectsLinesItCannotRead) {
    // The cases cover missing, extra, negative and non-numeric arguments, unknown commands and
    // keys, trailing characters after a number, and a well-formed number too large to accept.
    for (const char* bad : {"press 1", "wait -3", "wait x", "jump 1 2", "back 1", "release 1 2 3", "key", "key insert",
                            "wheel", "wheel 2x", "wheel 1000"}) {
        EventList out;
        std::string error;
        EXPECT_FALSE(parse_script(std::string("wait 1\n") + bad + "\n", out, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
}

// A stand-in for the app: it fails once a press at (1, 1) has been followed,
// after at least 5 frames of waiting, by a back key.
std::optional<Failure> toy_replay(const EventList& events, EventList* effective) {
    bool pressed = false;
    int waited = 0;
    // Cleared on entry because the caller may hand in the list of an earlier replay.
    if (effective) effective->clear();
    for (const SoakEvent& e : events) {
        // Recorded before the failure test below, so on a failure the list ends with the event
        // that failed and holds nothing after it.
        if (effective) effective->push_back(e);
        if (e.type == E::Type::press && e.x == 1 && e.y == 1) pressed = true;
        // Waits add up, but those before the press do not count: wait 9, press, wait 4, back does
        // not fail.
        if (e.type == E::Type::wait && pressed) waited += e.frames;
        if (e.type == E::Type::back && pressed && waited >= 5) return Failure{"toy", "", 0};
    }
    return std::nullopt;
}

TEST(SoakShrink, FindsTheFewestEventsAndTheShortestWaits) {
    EventList noisy;
    // These presses run from (2, 3) to (41, 3), so none can stand in for the one at (1, 1).
    for (int i = 0; i < 40; ++i) noisy.push_back(E::press(i + 2, 3));
    noisy.push_back(E::press(1, 1));
    for (int i = 0; i < 30; ++i) {
        // Any one of these waits, 100 to 129 frames long, is enough for the failure. The shrinker
        // has to drop 29 of them and then cut the last one down.
        noisy.push_back(E::wait(100 + i));
        noisy.push_back(E::move(i, i));
    }
    noisy.push_back(E::back());
    // These come after the failing back key, so the replay returns before it reaches them.
    for (int i = 0; i < 10; ++i) noisy.push_back(E::wait(9));
    const ShrinkResult r = shrink(noisy, "toy", toy_replay);
    // Nothing smaller fails: a wait of 4 stays under the limit of 5, and without the press or the
    // back key the replay returns nothing.
    EXPECT_EQ(r.events, (EventList{E::press(1, 1), E::wait(5), E::back()}));
    EXPECT_EQ(r.failure.invariant, "toy");
}

TEST(SoakShrink, HandsBackAListThatDoesNotFailAgain) {
    const EventList events = {E::wait(3)};
    const ShrinkResult r = shrink(events, "toy", toy_replay);
    EXPECT_EQ(r.events, events);
    // The one replay is the check that the given list fails at all; when it does not, there is
    // nothing to shrink and the list comes back as it was.
    EXPECT_EQ(r.replays, 1);
}

// The generator chooses each action from the app as it stands, so equal lists need both the random
// stream and the app to be deterministic.
TEST(SoakGenerator, TheSameSeedGivesTheSameRun) {
    auto run_of = [](std::uint64_t seed) {
        SoakRun run;
        EventGenerator gen(seed);
        EventList all;
        // Tested between actions, so a run may go somewhat past 3000 frames.
        while (run.frames() < 3000) {
            EventList action;
            gen.next_action(run, action);
            for (const SoakEvent& e : action) {
                bool applied = false;
                run.apply(e, nullptr, &applied);
                // Events the run skipped are left out, so the lists compare what the app really
                // received.
                if (applied) all.push_back(e);
            }
        }
        return all;
    };
    const EventList a = run_of(7), b = run_of(7), c = run_of(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(SoakRunTest, SkipsWhatOneFingerCannotDoAndStartsAgainAfterQuit) {
    SoakRun run;
    bool applied = true;
    // No finger is down yet, so there is nothing to release.
    run.apply(E::release(5, 5), nullptr, &applied);
    EXPECT_FALSE(applied);
    run.apply(E::press(5, 5), nullptr, &applied);
    EXPECT_TRUE(applied);
    // The finger is still down from the press before, and a second one is not possible.
    run.apply(E::press(5, 5), nullptr, &applied);
    EXPECT_FALSE(applied);
    run.apply(E::release(5, 5), nullptr, &applied);
    // Touches, applied or skipped, leave the first app running; the count goes up when a new app
    // starts.
    EXPECT_EQ(run.generation(), 1);
    // The back key on the menu ends the app; a new one starts on the same data folder.
    run.apply(E::back(), nullptr);
    EXPECT_EQ(run.generation(), 2);
    EXPECT_EQ(run.app().scene().screen(), "menu");
}

// Each case breaks the app's state by hand and names the invariant that
// must catch it within a few frames.
struct BrokenState {
    const char* invariant;
    const char* how;  // what is broken, in words joined by '_'
    // Also handed the checking hook, to run frames that are checked.
    std::function<void(SoakRun&, const SoakRun::FrameHook&)> break_it;
};

// The test framework finds this overload by argument type and uses it to print a parameter;
// without it a failing case would be shown as raw bytes.
void PrintTo(const BrokenState& b, std::ostream* os) { *os << b.invariant << " (" << b.how << ")"; }

class SoakInvariantCatches : public ::testing::TestWithParam<BrokenState> {};

TEST_P(SoakInvariantCatches, TheBrokenState) {
    SoakRun run;
    // Checks just the named invariant, so another one upset by the same damage cannot be reported
    // in its place.
    InvariantChecker checker({GetParam().invariant});
    std::optional<Failure> failure;
    const SoakRun::FrameHook hook = [&](SoakRun& r) {
        failure = checker.check(r);
        // Returning false stops the events being applied, so later frames of that call do not
        // overwrite the failure.
        return !failure;
    };
    run.apply(E::wait(3), hook);
    // The untouched app must pass first, or a failure further down would prove nothing about the
    // damage.
    ASSERT_FALSE(failure) << failure->invariant << ": " << failure->detail;
    GetParam().break_it(run, hook);
    // Several frames, because some checks compare with earlier frames or count them.
    run.apply(E::wait(6), hook);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->invariant, GetParam().invariant);
    EXPECT_FALSE(failure->detail.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, SoakInvariantCatches,
    ::testing::Values(
        BrokenState{"hadith_zero_off_reader", "hadith_set_on_the_menu",
                    [](SoakRun& r, const SoakRun::FrameHook&) { r.app().state().hadith = 5; }},
        BrokenState{"shown_hadith_record", "segment_past_the_hadiths_last",
                    [](SoakRun& r, const SoakRun::FrameHook&) {
                        // A playing value is the hadith times 100 plus the segment, so 704 is
                        // segment 4 of hadith 7.
                        auto& s = r.app().state();
                        s.hadith = 7;
                        s.playing = 704;  // hadith 7 has 3 segments
                        s.hadith_length = 33 * 60;
                    }},
        BrokenState{"shown_hadith_record", "timer_past_the_recitation",
                    [](SoakRun& r, const SoakRun::FrameHook&) {
                        auto& s = r.app().state();
                        s.hadith = 7;
                        s.playing = 700;
                        s.hadith_length = 33 * 60;
                        // One frame too many: 1981 against a length of 1980. The value 700 above
                        // names hadith 7 without a segment, so the timer is what is wrong here.
                        s.timer = s.hadith_length + 1;
                    }},
        BrokenState{"one_segment_overlay", "two_overlays",
                    [](SoakRun& r, const SoakRun::FrameHook&) {
                        // Two different segments, each with its own overlay, to make the count
                        // two.
                        r.app().scene().create("highlight501", 0, 0);
                        r.app().scene().create("highlight502", 0, 0);
                    }},
        BrokenState{"overlay_is_playing_segment", "overlay_without_its_segment",
                    [](SoakRun& r, const SoakRun::FrameHook&) { r.app().scene().create("highlight501", 0, 0); }},
        BrokenState{"page_stays_on_screen", "page_moving_off_the_screen",
                    [](SoakRun& r, const SoakRun::FrameHook&) {
                        scene::Element* page = r.app().scene().create("hadith05_ar", -2000, 0);
                        // The checker counts off-screen frames for moving pages, so the page needs
                        // a speed as well as a place far to the left.
                        page->speed = 80;
                        page->direction = 180;
                    }},
        BrokenState{"one_page_of_the_shown_hadith", "second_page_over_the_list",
                    [](SoakRun& r, const SoakRun::FrameHook& hook) {
                        r.apply(E::press(300, 380), hook);  // btn_start: the reader's list
                        r.apply(E::release(300, 380), hook);
                        r.app().scene().create("hadith05_ar", 0, 0);
                    }},
        BrokenState{"translation_face_matches_page", "english_page_over_the_list",
                    [](SoakRun& r, const SoakRun::FrameHook& hook) {
                        r.apply(E::press(300, 380), hook);  // btn_start: the reader's list
                        r.apply(E::release(300, 380), hook);
                        r.app().scene().create("hadith05_en", 0, 0);
                    }},
        BrokenState{"one_swipe_controller", "two_swipe_controllers",
                    [](SoakRun& r, const SoakRun::FrameHook&) {
                        // Creates two, so there is more than one whatever the screen already
                        // holds.
                        r.app().scene().create("swipe_controller", -32, -32);
                        r.app().scene().create("swipe_controller", -32, -32);
                    }},
        BrokenState{"settings_match_file", "loop_changed_but_not_saved",
                    [](SoakRun& r, const SoakRun::FrameHook&) { r.app().state().loop = 1; }},
        BrokenState{"settings_match_file", "favourite_changed_but_not_saved",
                    [](SoakRun& r, const SoakRun::FrameHook&) { r.app().state().favourite(42) = 1; }},
        BrokenState{"settings_match_file", "file_changed_behind_the_app",
                    [](SoakRun& r, const SoakRun::FrameHook&) { std::ofstream(r.settings_path()) << "[settings]\ntool_tip = 0\n"; }},
        BrokenState{"tool_tip_never_returns", "tour_turned_back_on",
                    [](SoakRun& r, const SoakRun::FrameHook& hook) {
                        r.app().state().tool_tip = 0;
                        // This frame must be checked while tool_tip is 0, so that the checker
                        // remembers it. Without it the value would go from 1 to 1 as far as the
                        // checker can see.
                        r.apply(E::wait(1), hook);
                        r.app().state().tool_tip = 1;
                    }},
        BrokenState{"sound_matches_audio_playing", "sound_without_audio_playing",
                    [](SoakRun& r, const SoakRun::FrameHook&) { r.sound().play(5, 10, false); }},
        BrokenState{"sound_matches_audio_playing", "audio_playing_without_sound",
                    [](SoakRun& r, const SoakRun::FrameHook&) { r.app().state().audio_playing = 1; }},
        BrokenState{"sound_matches_audio_playing", "sound_at_the_wrong_priority",
                    [](SoakRun& r, const SoakRun::FrameHook&) {
                        r.app().state().audio_playing = 1;
                        // Looping is right for a segment, so the priority of 3 instead of 10 is
                        // the one thing wrong.
                        r.sound().play(501, 3, true);
                    }},
        BrokenState{"sound_matches_audio_playing", "segment_sound_played_once",
                    [](SoakRun& r, const SoakRun::FrameHook&) {
                        r.app().state().audio_playing = 1;
                        // The priority is right this time, but a segment has to loop.
                        r.sound().play(501, 10, false);
                    }}),
    [](const ::testing::TestParamInfo<BrokenState>& info) {
        // Test names must be unique and hold just letters, digits and '_'. The second half tells
        // apart cases that share an invariant, such as the three for settings_match_file.
        return std::string(info.param.invariant) + "_by_" + info.param.how;
    });

TEST(SoakInvariants, AOneShotRecitationMayEndBeforeTheBarComesToRest) {
    // Hadith 12 is heard for 22 s; audio_playing may stay 1 up to 23 s and
    // a little more, then the sound counts as over.
    SoakRun run;
    InvariantChecker checker({"sound_matches_audio_playing"});
    std::optional<Failure> failure;
    const SoakRun::FrameHook hook = [&](SoakRun& r) {
        failure = checker.check(r);
        return !failure;
    };
    run.app().state().audio_playing = 1;
    run.sound().play(12, 10, false);
    // 23 * 60 is 1380 frames, while 22 s of sound end at 1320. For about the last 60 frames
    // audio_playing is 1 with nothing heard, which must pass.
    run.apply(E::wait(23 * 60), hook);
    EXPECT_FALSE(failure) << failure->detail;
    // Once the sound counts as over, clearing the flag must pass too.
    run.app().state().audio_playing = 0;
    run.apply(E::wait(1), hook);
    EXPECT_FALSE(failure) << failure->detail;
}

TEST(SoakInvariants, ReadsTheSettingsFileWithItsDefaults) {
    // Empty text gives the defaults: loop off and tool_tip on.
    std::vector<int> v = parse_settings("");
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 1);
    // Spaces around '=' are optional, and fav8 stands in a foreign section, so it must be ignored.
    v = parse_settings("[settings]\nloop = 1\ntool_tip=0\n[favourites]\nfav7 = 1\nfav42=1\n[other]\nfav8 = 1\n");
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 0);
    // Favourite n is at index 1 + n, after loop and tool_tip: fav7 at 8 and fav42 at 43, the last
    // entry.
    EXPECT_EQ(v[1 + 7], 1);
    EXPECT_EQ(v[1 + 42], 1);
    EXPECT_EQ(v[1 + 8], 0);
}

}  // namespace
}  // namespace soak
