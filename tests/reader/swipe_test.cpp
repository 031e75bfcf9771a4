// Swipe navigation: the threshold, the ends of the collection, and what a
// swipe clears away before the neighbour slides in.
#include <gtest/gtest.h>

#include <string>

#include "reader/reader_test_support.h"
#include "reader/swipe.h"
#include "reader/pages.h"

namespace {

using reader_test::any_of;
using reader_test::is_active;
using reader_test::swipe;
using testing_support::AppHarness;

// A press takes one frame and the release another, and input is handled before movement, so the
// incoming page has made one 80 px step by the time it is checked. A travel of 151 puts hadith 4
// at -720 + 80 = -640, heading right. A travel of -151 puts hadith 6 at 720 - 80 = 640, heading
// left.
TEST(Swipe, NeedsStrictlyMoreThan150PxSideways) {
    struct Case {
        double dx;
        int shown;              // hadith shown after the swipe
        double entering_x;      // where the incoming page is after its first frame
        double entering_direction;
    };
    // The pairs 150/151 and -150/-151 pin the limit from both sides: exactly 150 px leaves hadith
    // 5 where it is, at x 0 with no direction.
    const Case cases[] = {
        {151, 4, -640, 0}, {150, 5, 0, 0}, {-150, 5, 0, 0}, {-151, 6, 640, 180}, {400, 4, -640, 0},
    };
    for (const Case& c : cases) {
        AppHarness h;
        h.open_from_list(5);
        const double x0 = c.dx > 0 ? 200 : 600;
        swipe(h, x0, x0 + c.dx);
        EXPECT_EQ(h.state().hadith, c.shown) << c.dx;
        const scene::Element* page = h.scene().find(h.app().catalogue().arabic_first_part(c.shown));
        ASSERT_NE(page, nullptr) << c.dx;
        EXPECT_EQ(page->x, c.entering_x) << c.dx;
        if (c.shown != 5) {
            EXPECT_EQ(page->speed, 80) << c.dx;
            EXPECT_EQ(page->direction, c.entering_direction) << c.dx;
            // any_of also finds inactive elements, so nullptr means the old page was removed and
            // not just switched off. It has to be gone in the same frame that creates its
            // neighbour.
            EXPECT_EQ(any_of(h.scene(), "hadith05_ar"), nullptr) << c.dx;
            h.settle();
            EXPECT_EQ(page->x, 0) << c.dx;
            EXPECT_EQ(page->speed, 0) << c.dx;
            // The stopper must be used up once the page rests, or it would still be waiting when
            // another page slides in.
            EXPECT_EQ(any_of(h.scene(), "stopper"), nullptr) << c.dx;
        }
    }
}

// The first drag travels 900 px upwards and 0 sideways, so it only scrolls. The second goes 160 px
// left and 800 px up, and still counts as a swipe because the vertical part is not weighed against
// it.
TEST(Swipe, OnlyXCounts) {
    AppHarness h;
    h.open_from_list(5);
    h.drag(300, 1000, 300, 100);
    EXPECT_EQ(h.state().hadith, 5);
    h.drag(600, 900, 440, 100);
    EXPECT_EQ(h.state().hadith, 6);
}

// Hadith 1 is swiped right and hadith 42 left, 500 px each, so distance is no reason to refuse;
// only the missing neighbour is.
TEST(Swipe, NothingBeforeTheFirstOrAfterTheLastHadith) {
    struct Case {
        int hadith;
        double x0, x1;
    };
    for (const Case c : {Case{1, 100, 600}, Case{42, 600, 100}}) {
        AppHarness h;
        h.open_from_list(c.hadith);
        // The bar is put in a state that differs from idle, so that a refused swipe which still
        // reset the bar would show up in the checks below.
        h.scene().set_active("btn_play_all", false);
        h.scene().set_active("stop", true);
        const int stoppers = h.scene().count("stopper");
        swipe(h, c.x0, c.x1);
        EXPECT_EQ(h.state().hadith, c.hadith);
        EXPECT_NE(h.scene().find(h.app().catalogue().arabic_first_part(c.hadith)), nullptr);
        EXPECT_EQ(h.scene().count("stopper"), stoppers);
        EXPECT_FALSE(is_active(h.scene(), "btn_play_all"));
        EXPECT_TRUE(is_active(h.scene(), "stop"));
        // An empty log means not even a stop was sent: a refused swipe leaves the sound alone.
        EXPECT_TRUE(h.sound().log().empty());
    }
}

TEST(Swipe, EndsWhateverWasGoingOnAndLeavesTheBarIdle) {
    AppHarness h;
    h.open_from_list(5);
    auto& s = h.scene();
    // As while a segment sounds: stop and pause on, play and the loop control off, an overlay shown.
    s.set_active("btn_play_all", false);
    s.set_active("btn_loop_faded", false);
    s.set_active("stop", true);
    s.set_active("pause", true);
    // The overlay belongs to the page being left, so it has to go with it.
    s.create("highlight502", 0, 0);
    h.state().audio_playing = 1;
    h.state().paused = 1;
    swipe(h, 600, 300);
    EXPECT_EQ(h.state().hadith, 6);
    for (const char* kind : {"btn_play_all", "btn_play_previous", "btn_play_next", "btn_loop_faded"})
        EXPECT_TRUE(is_active(s, kind)) << kind;
    EXPECT_FALSE(is_active(s, "stop"));
    EXPECT_FALSE(is_active(s, "pause"));
    EXPECT_FALSE(is_active(s, "btn_loop"));
    EXPECT_EQ(any_of(s, "highlight502"), nullptr);
    // The whole log is compared, so the sound is stopped once and nothing new is started.
    EXPECT_EQ(h.sound().log(), (std::vector<std::string>{"stop"}));
    EXPECT_EQ(h.state().audio_playing, 0);
    EXPECT_EQ(h.state().paused, 0);
    const scene::Element* controller = s.find("swipe_controller");
    ASSERT_NE(controller->data_if<reader::SwipeTouch>(), nullptr);
    // Both ends of the touch return to 0, so the finished swipe's distance cannot carry over into
    // the next touch.
    EXPECT_EQ(controller->data_if<reader::SwipeTouch>()->press_x, 0);
    EXPECT_EQ(controller->data_if<reader::SwipeTouch>()->release_x, 0);
    // The position follows the new hadith: 6 * 100 = 600, its start, with no segment chosen yet.
    EXPECT_EQ(h.state().playing, 600);
    EXPECT_EQ(h.state().timer, 89 * 60);
}

TEST(Swipe, FromTheEnglishPageRemovesItsPartsAndOffersEnglishAgain) {
    AppHarness h;
    h.open_from_list(4);
    auto& s = h.scene();
    // The English page of hadith 4 shown, as the translation control leaves it.
    s.remove_kind("hadith04_ar");
    s.create("hadith04_pg1_en", 0, 0);
    s.change_kind_all("eng_trans_decoy", "arabic_trans");
    // With these controls off beforehand, finding btn_play_next on after the swipe shows that the
    // swipe turned it back on.
    for (const char* kind : {"btn_play_all", "btn_play_previous", "btn_play_next"}) s.set_active(kind, false);
    h.frames();
    swipe(h, 200, 500);
    h.frames();
    EXPECT_EQ(any_of(s, "hadith04_pg1_en"), nullptr);
    // Only the first part is created by name above, but no second part may remain either.
    EXPECT_EQ(any_of(s, "hadith04_pg2_en"), nullptr);
    EXPECT_EQ(any_of(s, "arabic_trans"), nullptr);
    EXPECT_TRUE(is_active(s, "eng_trans"));
    EXPECT_TRUE(is_active(s, "btn_play_next"));
    EXPECT_EQ(h.state().hadith, 3);
    EXPECT_NE(s.find("hadith03_ar"), nullptr);
}

TEST(Swipe, FromHadith24ScrolledToItsEndRemovesBothParts) {
    AppHarness h;
    h.open_from_list(24);
    // Both drags keep x at 700, so they scroll without counting as swipes.
    h.drag(700, 1250, 700, 50);
    h.drag(700, 1250, 700, 50);
    auto& s = h.scene();
    // The second part now lies at the probe point, the first part above the screen.
    ASSERT_TRUE(s.find("hadith24_pg2_ar")->covers(360, 100));
    ASSERT_FALSE(s.find("hadith24_pg1_ar")->covers(360, 100));
    swipe(h, 600, 300);
    h.frames();
    // Removing only what lies at (360, 100) would take the second part and leave the first one
    // behind, above the screen.
    EXPECT_EQ(any_of(s, "hadith24_pg1_ar"), nullptr);
    EXPECT_EQ(any_of(s, "hadith24_pg2_ar"), nullptr);
    EXPECT_EQ(h.state().hadith, 25);
}

// The two starts bring in a page in parts from either side: 23 goes left to 24, and 30 goes right
// to 29.
TEST(Swipe, OntoAPageInPartsGivesAPageThatDoesNotJumpAtItsFirstDrag) {
    for (int from : {23, 30}) {
        AppHarness h;
        h.open_from_list(from);
        if (from == 23) {
            swipe(h, 600, 300);
        } else {
            swipe(h, 300, 600);
        }
        h.settle();
        const std::string first = from == 23 ? "hadith24_pg1_ar" : "hadith29_pg1_ar";
        ASSERT_NE(h.scene().find(first), nullptr) << from;
        EXPECT_EQ(h.scene().find(first)->data<reader::DragAnchor>().temp_y, 0) << from;
        EXPECT_EQ(h.state().just_swiped, 0);
        h.drag(700, 800, 700, 500);
        // The page moves by the finger's travel alone, 500 - 800 = -300. An anchor left from the
        // swipe would add its own offset here.
        EXPECT_EQ(h.scene().find(first)->y, -300) << from;
    }
}

// The flag is read without settling first: for a one-part page it is already clear when the
// swipe's release frame ends, while the page is still sliding.
TEST(Swipe, OntoAOnePartPageClearsTheSwipeFlag) {
    AppHarness h;
    h.open_from_list(5);
    swipe(h, 600, 300);
    EXPECT_EQ(h.state().hadith, 6);
    EXPECT_EQ(h.state().just_swiped, 0);
}

// A width of 720 is nine steps of 80, but 600 is seven and a half. A page starting one width to
// the left would then step from -40 to 40, so it has to be set to 0 and not merely halted.
TEST(Swipe, FromTheLeftComesToRestAtZeroOnAnyWidth) {
    for (int width : {720, 600}) {
        app::AppOptions options;
        options.screen_width = width;
        AppHarness h("", options);
        for (const char* part : {"hadith04_ar", "hadith05_ar"}) h.pack().set_image_size(part, {width, 1050});
        h.open_from_list(5);
        h.settle();
        swipe(h, 100, 400);
        std::vector<double> drawn;
        for (int i = 0; i < 15; ++i) {
            // This reads what the renderer was given instead of the element's x, so a page drawn
            // past 0 for a single frame would be caught. Fifteen samples are more than the nine
            // steps the wider screen needs.
            drawn.push_back(h.renderer().images_named("hadith04_ar").at(0).x);
            h.frames();
        }
        for (double x : drawn) EXPECT_LE(x, 0) << width;
        EXPECT_EQ(drawn.back(), 0) << width;
        EXPECT_EQ(h.scene().find("hadith04_ar")->speed, 0) << width;
        EXPECT_EQ(any_of(h.scene(), "stopper"), nullptr) << width;
    }
}

// At the second release hadith 6 has moved two steps, from 720 to 560. The swipe is dropped, not
// kept for later, so hadith 7 does not appear after settling either.
TEST(Swipe, IsIgnoredWhileTheIncomingPageStillSlides) {
    AppHarness h;
    h.open_from_list(5);
    swipe(h, 600, 300);
    ASSERT_EQ(h.state().hadith, 6);
    // A second swipe at once, while hadith 6 is still on its way in.
    swipe(h, 600, 300);
    EXPECT_EQ(h.state().hadith, 6);
    h.settle();
    EXPECT_EQ(h.scene().find("hadith06_ar")->x, 0);
    EXPECT_EQ(any_of(h.scene(), "hadith07_ar"), nullptr);
    // Once it has arrived, swiping works again.
    swipe(h, 600, 300);
    EXPECT_EQ(h.state().hadith, 7);
}

// Two swipes whose input arrives in one frame: the second comes while the
// first one's page has just been created and has not moved yet.
TEST(Swipe, SecondSwipeInTheSameFrameIsIgnored) {
    struct Case {
        double x0, x1;
        int shown;
    };
    for (const Case c : {Case{600, 300, 6}, Case{200, 500, 4}}) {
        SCOPED_TRACE(c.shown);
        AppHarness h;
        h.open_from_list(5);
        using Type = platform::InputEvent::Type;
        // The events are queued directly because the harness's own press and release spend a frame
        // each, which would let the first page move in between.
        for (int i = 0; i < 2; ++i) {
            h.app().queue_input({Type::press, c.x0, 500});
            h.app().queue_input({Type::release, c.x1, 500});
        }
        h.frames();
        EXPECT_EQ(h.state().hadith, c.shown);
        h.settle();
        int pages = 0;
        // The catalogue gives 0 for a kind that is not the first part of an Arabic page, so this
        // counts pages whichever hadith they belong to.
        for (const scene::Element* e : h.scene().elements())
            pages += h.app().catalogue().hadith_of_arabic_first_part(e->kind()) != 0;
        EXPECT_EQ(pages, 1);
        const scene::Element* page = h.scene().find(h.app().catalogue().arabic_first_part(c.shown));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->x, 0);
        EXPECT_EQ(any_of(h.scene(), "stopper"), nullptr);
    }
}

// The opening is spelled out step by step so that the finger is already down before the controller
// exists. The controller then never gets that press and has to take its starting point from the
// finger's place, x 500.
TEST(Swipe, FingerDownBeforeTheControllerCountsFromWhereItWasAtItsCreation) {
    AppHarness h;
    h.tap("btn_start");
    h.frames();
    h.tap(content::list_button(5));
    h.press(200, 600);
    h.move(500, 600);
    // These 25 frames outlast the 22 of the opening, after which the controller comes into being.
    h.frames(25);
    ASSERT_NE(h.scene().find("swipe_controller"), nullptr);
    // 160 px left of where the finger was when the controller came, 140 px right of the press.
    h.release(340, 600);
    // Measured from the controller's start the travel is 340 - 500 = -160, past the limit.
    // Measured from the press it would be 140 to the right, and nothing would happen.
    EXPECT_EQ(h.state().hadith, 6);
}

// In list mode the hadith is 0, so simply adding one for a left swipe would bring in hadith 1 over
// the list. Neither that page nor the play control may appear.
TEST(Swipe, ControllerLeftOverInListModeBringsNoPage) {
    AppHarness h;
    h.tap("btn_start");
    h.frames();
    h.scene().create("swipe_controller", -32, -32);
    swipe(h, 600, 300);
    EXPECT_EQ(h.state().hadith, 0);
    EXPECT_EQ(any_of(h.scene(), "hadith01_ar"), nullptr);
    EXPECT_FALSE(is_active(h.scene(), "btn_play_all"));
}

}  // namespace
