// Faults the soak has found, each as the shortest script it shrank to,
// replayed with every invariant checked, so that they stay mended. A test
// stays disabled while its fault is open; its name says what went wrong.
#include <gtest/gtest.h>

#include "soak/invariants.h"
#include "soak/shrink.h"
#include "soak/soak_event.h"

namespace soak {
namespace {

using E = SoakEvent;

// The failure, if any, of the script on a fresh app with this data.ini,
// followed by a second of quiet for late effects to show.
std::string fault_of(const std::string& settings, EventList events) {
    events.push_back(E::wait(60));
    const auto failure = replay_on_fresh_app(settings)(events, nullptr);
    return failure ? failure->invariant + ": " + failure->detail : "";
}

// Soak seed 9 of the CI set (episode 4), shrunk from 391 events. Opening a
// favourite leaves the bar as laid out for the two frames of the hand-over,
// with every player control live while no hadith is shown yet. A press on
// play started "hadith 0" and left the bar in Sounding with no loop
// controls; the hand-over set Idle over it with audio_playing still 1, so
// pause was inactive while the app believed a recitation sounded, and play
// only resumed a sound that did not exist. Fixed on the main line: play
// waits for a shown hadith.
TEST(SoakFaults, PlayDuringFavouriteHandOverLeavesTheBarOutOfStep) {
    const EventList script = {
        E::press(283, 504), E::release(283, 504),    // btn_favourites
        E::press(100, 120), E::release(100, 120),    // the first favourite, hadith 5
        E::press(172, 1121), E::release(172, 1121),  // btn_play_all, within the two frames
    };
    EXPECT_EQ(fault_of("[favourites]\nfav5 = 1\n", script), "");
}

// Soak seeds 13, 14 and 15 (episodes 1, 3 and 2), shrunk to 15, 18 and 12
// events. The same two frames of hand-over leave the reader's own list
// active under the finger: a tap on list button 16 opened hadith 16 from the
// list, and the hand-over then opened the favourite as well, so the reader
// held two loop control pairs and two pages. Fixed on the main line: the bar
// ignores the release while a favourite is being opened.
TEST(SoakFaults, ListTapDuringFavouriteHandOverOpensTwoHadith) {
    const EventList script = {
        E::press(283, 504), E::release(283, 504),  // btn_favourites
        E::press(100, 120), E::release(100, 120),  // the first favourite, hadith 5
        E::press(264, 208), E::release(264, 208),  // the reader's list button 16, within the two frames
    };
    EXPECT_EQ(fault_of("[favourites]\nfav5 = 1\n", script), "");
}

// Soak seeds 2 and 6 (episodes 3 and 4), shrunk to 5 events. The hand-over
// fixes above left stop live in those two frames: a press on it puts the
// bar in Idle while no loop control exists yet (play, previous and next
// active, stop and pause inactive), a configuration of none of the tables,
// until the hand-over builds the loop pair over it.
TEST(SoakFaults, StopDuringFavouriteHandOverLeavesNoLoopControl) {
    const EventList script = {
        E::press(283, 504), E::release(283, 504),    // btn_favourites
        E::press(100, 120), E::release(100, 120),    // the first favourite, hadith 5
        E::press(504, 1153), E::release(504, 1153),  // stop, within the two frames
    };
    EXPECT_EQ(fault_of("[favourites]\nfav5 = 1\n", script), "");
}

// Soak seed 200 (episode 312 of a 300 s run), shrunk from 458 events to 28
// and written out by hand to 12. A two-part page sliding in follows the
// finger up and down; dragged up by more than its first part's height, it
// no longer overlaps the stopper waiting at (720, 0), so nothing ends the
// slide. Released at a height that neither scroll limit corrects, hadith 2's
// page slides on to the right for ever while hadith = 2 and nothing is shown.
TEST(SoakFaults, PageDraggedUpWhileSlidingInMissesItsStopper) {
    const EventList script = {
        E::press(300, 380), E::release(300, 380),  // btn_start
        E::press(100, 250), E::release(100, 250),  // list button 3
        E::wait(30),
        E::press(100, 600), E::move(300, 600), E::release(300, 600),  // swipe right: hadith 2 slides in from the left
        E::press(360, 900), E::move(360, -200),                       // drag it up by 1100 px at once
        E::wait(20), E::move(360, 400), E::release(360, 400),         // and let go 500 px up
    };
    EXPECT_EQ(fault_of("[settings]\ntool_tip = 0\n", script), "");
}

}  // namespace
}  // namespace soak
