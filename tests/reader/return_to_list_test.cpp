// Returning to the list by the list control and the back key: what goes,
// what the bar looks like afterwards, and returns during the opening.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/catalogue.h"
#include "player/player_test_support.h"
#include "reader/reader_test_support.h"
#include "tour/tour.h"

namespace {

using player_test::Shown;
using reader_test::any_of;
using testing_support::AppHarness;

bool list_showing(const scene::Scene& scene) {
    for (int n = content::first_hadith; n <= content::last_hadith; ++n) {
        if (!scene.exists(content::list_button(n))) return false;
    }
    return true;
}

int count_all(const scene::Scene& scene, const std::string& kind) {
    int n = 0;
    for (const scene::Element* e : scene.elements()) n += e->kind() == kind;
    return n;
}

// Every element of the kind, active or not.
int count_pages(const scene::Scene& scene) {
    int n = 0;
    for (const scene::Element* e : scene.elements()) {
        const std::string& k = e->kind();
        const std::string suffix = k.size() > 3 ? k.substr(k.size() - 3) : "";
        n += k.rfind("hadith", 0) == 0 && (suffix == "_ar" || suffix == "_en");
    }
    return n;
}

// List mode after a hadith, as both ways back leave it.
void expect_list_after_hadith(Shown& r, double favourite_y_in_place) {
    const scene::Scene& scene = r.h.scene();
    EXPECT_TRUE(list_showing(scene));
    EXPECT_EQ(r.h.state().hadith, 0);
    EXPECT_EQ(r.h.state().favourite_selected, 0);
    EXPECT_EQ(count_pages(scene), 0);
    EXPECT_EQ(r.bar(), "");
    EXPECT_EQ(count_all(scene, "btn_loop") + count_all(scene, "btn_loop_faded"), 0);
    for (const char* kind : {"eng_trans", "arabic_trans", "eng_trans_decoy", "hadith_selection"})
        EXPECT_FALSE(scene.exists(kind)) << kind;
    EXPECT_TRUE(scene.exists("btn_menu"));
    EXPECT_EQ(any_of(scene, "swipe_controller"), nullptr);
    ASSERT_EQ(scene.count("stopper"), 1);
    EXPECT_EQ(scene.find("stopper")->x, -32);
    EXPECT_EQ(scene.find("stopper")->y, 0);
    EXPECT_TRUE(scene.exists("btn_controller"));
    const scene::Element* favourite = any_of(scene, "btn_favourite");
    if (!favourite) favourite = any_of(scene, "btn_favourite_1");
    ASSERT_NE(favourite, nullptr);
    EXPECT_EQ(favourite->y, favourite_y_in_place + 500);
    for (const char* kind : {"btn_play_faded", "pause_faded", "stop_faded"})
        EXPECT_FALSE(scene.find(kind)->visible) << kind;
    for (const char* kind : {"btn_play_previous_faded", "btn_play_next_faded"})
        EXPECT_TRUE(scene.find(kind)->visible) << kind;
    EXPECT_TRUE(r.h.sound().playing().empty());
    EXPECT_EQ(r.h.state().paused, 0);
    EXPECT_EQ(r.h.state().audio_playing, 0);
    EXPECT_EQ(r.overlays(), std::vector<std::string>{});
}

TEST(ReturnToList, BackKeyFromHadith24ScrolledToItsEnd) {
    Shown r(24);
    const double favourite_y = r.h.scene().find("btn_favourite")->y;
    r.tap("btn_play_next");
    r.h.drag(360, 1000, 360, 0);
    ASSERT_FALSE(r.h.scene().find("hadith24_pg1_ar")->covers(360, 100));
    r.h.back();
    r.h.frames();
    expect_list_after_hadith(r, favourite_y);
    EXPECT_EQ(r.h.scene().screen(), "reader");
    EXPECT_EQ(r.h.sound().log().back(), "stop");
}

TEST(ReturnToList, ListControlFromTheEnglishPageOfHadith2Scrolled) {
    Shown r(2);
    const double favourite_y = r.h.scene().find("btn_favourite")->y;
    r.tap("eng_trans");
    r.h.drag(360, 1000, 360, 0);
    r.tap("hadith_selection");
    r.h.frames(2);
    expect_list_after_hadith(r, favourite_y);
    // The translation control, when it next comes on, offers the English page.
    r.h.open_from_list(9);
    EXPECT_TRUE(r.active("eng_trans"));
    EXPECT_EQ(any_of(r.h.scene(), "arabic_trans"), nullptr);
}

TEST(ReturnToList, ASwipeEndingOnTheListControlReturnsAndShowsNoNeighbour) {
    Shown r(5);
    const scene::Element& control = *r.h.scene().find("hadith_selection");
    const double x = control.x + control.width / 2.0, y = control.y + control.height / 2.0;
    r.h.press(x + 300, y);
    r.h.release(x, y);
    r.h.frames();
    EXPECT_EQ(r.h.state().hadith, 0);
    EXPECT_EQ(count_pages(r.h.scene()), 0);
    EXPECT_TRUE(list_showing(r.h.scene()));
}

TEST(ReturnToList, TourGoesAndStartsAgainWithTheNextHadith) {
    AppHarness h;  // the tour is due
    h.open_from_list(5);
    ASSERT_TRUE(h.scene().exists("tool_tip_pointer"));
    h.tap(360, 600);  // the tour's next step
    ASSERT_TRUE(h.scene().exists("tool_tip_play"));
    h.tap("hadith_selection");
    for (const char* kind : {"tool_tip_pointer", "tool_tip_loop", "tool_tip_play", "tool_tip_previous",
                             "tool_tip_next", "tool_tip_stop", "tool_tip_pause"})
        EXPECT_EQ(any_of(h.scene(), kind), nullptr) << kind;
    EXPECT_EQ(h.state().tool_tip, 1);
    h.open_from_list(6);
    ASSERT_TRUE(h.scene().exists("tool_tip_pointer"));
    EXPECT_EQ(h.scene().find("tool_tip_pointer")->data<tour::Step>().pointer_position, 1);
    EXPECT_TRUE(h.scene().exists("tool_tip_loop"));
}

TEST(ReturnToList, TwoReturnsAndTwoOpeningsLeaveOneLoopPair) {
    Shown r(5, 1);
    r.tap("hadith_selection");
    r.h.open_from_list(6);
    r.h.back();
    r.h.open_from_list(7);
    EXPECT_EQ(count_all(r.h.scene(), "btn_loop"), 1);
    EXPECT_EQ(count_all(r.h.scene(), "btn_loop_faded"), 1);
    EXPECT_EQ(r.bar(), player_test::idle_loop_on);
    EXPECT_EQ(r.h.scene().count("swipe_controller"), 1);
}

TEST(ReturnToList, BackKeyWithTheListShowingGoesToTheMenu) {
    Shown r(5);
    r.tap("hadith_selection");
    // A controller left over in list mode (none is, after a return, but one
    // can be made): its back key takes the menu branch.
    r.h.scene().create("swipe_controller", -32, -32);
    r.h.back();
    EXPECT_EQ(r.h.scene().screen(), "menu");
}

// The list control is on from the release that opens a hadith; a return in
// the 22 frames of opening cancels the countdown, and a page still sliding
// in is taken away rather than left to come to rest over the list.
TEST(ReturnToList, DuringTheOpeningLeavesNoControllerAndNoPage) {
    for (int wait : {0, 3, 12}) {
        SCOPED_TRACE(wait);
        AppHarness h(player_test::settings(0));
        h.tap("btn_start");
        h.frames();
        h.tap(content::list_button(5));
        h.frames(wait);
        ASSERT_EQ(any_of(h.scene(), "swipe_controller"), nullptr);
        h.tap("hadith_selection");
        h.frames(40);
        EXPECT_EQ(any_of(h.scene(), "swipe_controller"), nullptr);
        EXPECT_EQ(count_pages(h.scene()), 0);
        EXPECT_EQ(h.state().hadith, 0);
        EXPECT_EQ(h.scene().count("stopper"), 1);
        EXPECT_TRUE(list_showing(h.scene()));

        // The next opening works as the first did.
        h.open_from_list(8);
        const scene::Element* page = h.scene().find("hadith08_ar");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->x, 0);
        EXPECT_EQ(page->speed, 0);
        EXPECT_EQ(count_pages(h.scene()), 1);
        EXPECT_EQ(h.scene().count("stopper"), 0);
        EXPECT_EQ(h.scene().count("swipe_controller"), 1);
    }
}

TEST(ReturnToList, DuringTheOpeningOfAFavourite) {
    AppHarness h(player_test::settings(0) + "[favourites]\nfav7 = 1\n");
    h.tap("btn_favourites");
    h.tap(content::list_button(7));
    ASSERT_EQ(h.scene().screen(), "reader");
    h.frames(5);  // the hand-over is done and hadith 7 slides in
    ASSERT_EQ(h.state().hadith, 7);
    ASSERT_TRUE(h.scene().exists("btn_favourite_1"));
    const double favourite_y = h.scene().find("btn_favourite_1")->y;
    h.tap("hadith_selection");
    h.frames(40);
    EXPECT_EQ(any_of(h.scene(), "swipe_controller"), nullptr);
    EXPECT_EQ(count_pages(h.scene()), 0);
    EXPECT_EQ(h.state().favourite_selected, 0);
    EXPECT_TRUE(list_showing(h.scene()));
    EXPECT_EQ(h.scene().find("btn_favourite_1")->y, favourite_y + 500);
}

// In the two frames of a favourite's hand-over the list is still showing
// under a live list control: a tap on it then leaves every list button and
// the favourite opens as chosen.
TEST(ReturnToList, ListControlDuringAFavouritesHandOverIsIgnored) {
    AppHarness h(player_test::settings(0) + "[favourites]\nfav7 = 1\n");
    h.tap("btn_favourites");
    h.tap(content::list_button(7));
    ASSERT_EQ(h.scene().screen(), "reader");
    h.tap("hadith_selection");  // hand-over frames 1 and 2
    h.frames(40);
    EXPECT_EQ(h.state().hadith, 7);
    EXPECT_EQ(count_all(h.scene(), content::list_button(15)), 1);
    EXPECT_EQ(count_pages(h.scene()), 1);
    EXPECT_NE(any_of(h.scene(), "swipe_controller"), nullptr);
}

// The back key while a swiped-in page is still on its way: the page goes by
// name, whichever side it comes from, and one stopper waits over the list.
TEST(ReturnToList, BackKeyWhileASwipedPageSlidesIn) {
    struct Case {
        int from;
        double x0, x1;
    };
    for (const Case c : {Case{23, 600, 300}, Case{25, 200, 500}, Case{5, 600, 300}, Case{5, 200, 500}}) {
        SCOPED_TRACE(c.from);
        AppHarness h(player_test::settings(0));
        h.open_from_list(c.from);
        reader_test::swipe(h, c.x0, c.x1);
        ASSERT_NE(h.state().hadith, c.from);
        h.back();
        h.frames(20);
        EXPECT_EQ(count_pages(h.scene()), 0);
        EXPECT_EQ(h.state().hadith, 0);
        EXPECT_TRUE(list_showing(h.scene()));
        EXPECT_EQ(any_of(h.scene(), "swipe_controller"), nullptr);
        ASSERT_EQ(count_all(h.scene(), "stopper"), 1);
        EXPECT_EQ(h.scene().find("stopper")->x, -32);
        EXPECT_EQ(h.scene().screen(), "reader");
    }
}

}  // namespace
