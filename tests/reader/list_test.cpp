// The hadith list: the selection bar following the finger, the title banner,
// the opening of a hadith and its timing, the back key in list mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/list.h"
#include "reader/reader_test_support.h"
#include "reader/swipe.h"

namespace {

using platform::headless::DrawCall;
using reader_test::any_of;
using reader_test::is_active;
using testing_support::AppHarness;

// The rectangles and texts of one drawn frame, each kind in the order it was drawn. The tests take
// a lone rectangle as the banner's band and a lone text as its title, so they check the counts
// before they read element 0.
struct Banner {
    std::vector<DrawCall> bands;
    std::vector<DrawCall> texts;
};

// Copies the matching calls out of the last frame, so a Banner shows one moment and must be taken
// again after the finger moves. The const_cast is there only to reach renderer() from a const
// harness; nothing is changed through it.
Banner banner_of(const AppHarness& h) {
    Banner b;
    for (const DrawCall& c : const_cast<AppHarness&>(h).renderer().last_frame()) {
        if (c.type == DrawCall::Type::rect) b.bands.push_back(c);
        if (c.type == DrawCall::Type::text) b.texts.push_back(c);
    }
    return b;
}

class ListTest : public ::testing::Test {
protected:
    // Leaves the harness on the reader screen in list mode, with no hadith open. Tests that need
    // another starting point build a harness of their own.
    ListTest() {
        h.tap("btn_start");
        h.frames();
    }
    // The button must still exist, as the failed expectation does not end the test and the pointer
    // is dereferenced right after it. Work out positions before the release that opens a hadith.
    const scene::Element& button(int n) {
        const scene::Element* b = any_of(h.scene(), content::list_button(n));
        EXPECT_NE(b, nullptr);
        return *b;
    }
    double mid_x(int n) { return button(n).x + button(n).width / 2.0; }
    double mid_y(int n) { return button(n).y + button(n).height / 2.0; }

    AppHarness h;
};

TEST_F(ListTest, BarAndBannerFollowTheFingerAndTheReleaseOpensTheLastButton) {
    h.press(mid_x(5), mid_y(5));
    // The pointer is kept through the later move, so the checks on it also show that the same bar
    // element is shifted rather than replaced by a new one.
    const scene::Element* bar = h.scene().find("highlight");
    EXPECT_EQ(h.state().btn_pressed, 5);
    EXPECT_EQ(bar->x, button(5).x);
    EXPECT_EQ(bar->y, button(5).y);

    Banner b = banner_of(h);
    ASSERT_EQ(b.bands.size(), 1u);
    // The band hangs 200 px below the finger, not below the button; the title starts 10 px in and
    // 10 px under the band's top, hence t + 210.
    const double t = mid_y(5);
    EXPECT_EQ(b.bands[0].x, 0);
    EXPECT_EQ(b.bands[0].y, t + 200);
    EXPECT_EQ(b.bands[0].w, 720);
    EXPECT_EQ(b.bands[0].h, 100);
    EXPECT_EQ(b.bands[0].color.r, 128);
    EXPECT_EQ(b.bands[0].color.g, 84);
    EXPECT_EQ(b.bands[0].color.b, 65);
    ASSERT_EQ(b.texts.size(), 1u);
    EXPECT_EQ(b.texts[0].name, h.pack().title(5));
    EXPECT_EQ(b.texts[0].x, 10);
    EXPECT_EQ(b.texts[0].y, t + 210);
    EXPECT_EQ(b.texts[0].color.r, 255);
    EXPECT_EQ(b.texts[0].color.g, 255);
    EXPECT_EQ(b.texts[0].color.b, 255);
    EXPECT_EQ(b.texts[0].font, platform::Font::heading);

    // Sliding onto button 6 moves the bar and the banner with the finger.
    h.move(mid_x(6), mid_y(6));
    EXPECT_EQ(h.state().btn_pressed, 6);
    EXPECT_EQ(bar->y, button(6).y);
    b = banner_of(h);
    ASSERT_EQ(b.texts.size(), 1u);
    EXPECT_EQ(b.texts[0].name, h.pack().title(6));
    EXPECT_EQ(b.bands[0].y, mid_y(6) + 200);

    // The button under the finger at the release decides, not the one first pressed: the press was
    // on 5, the release on 6, and hadith 6 opens.
    h.release(mid_x(6), mid_y(6));
    EXPECT_EQ(h.state().hadith, 6);
    EXPECT_EQ(h.state().btn_pressed, 0);
    EXPECT_TRUE(banner_of(h).bands.empty());
    EXPECT_NE(h.scene().find("hadith06_ar"), nullptr);
}

TEST_F(ListTest, ReleaseOutsideTheListOpensNothingAndLeavesTheBarOnTheLastButton) {
    h.press(mid_x(5), mid_y(5));
    // At y = 1000 the finger is over no list button. The bar keeps the place of the last button it
    // met, but that place alone must not count as a choice at the release.
    h.move(mid_x(5), 1000);
    h.release(mid_x(5), 1000);
    EXPECT_EQ(h.state().btn_pressed, 0);
    EXPECT_EQ(h.state().selected_btn, 0);
    EXPECT_EQ(h.state().hadith, 0);
    EXPECT_TRUE(banner_of(h).bands.empty());
    EXPECT_EQ(h.scene().find("highlight")->y, button(5).y);
    EXPECT_TRUE(is_active(h.scene(), "btn_hadith05"));
}

// A '#' in the drawn title divides it into two lines. Font and line count vary separately: 10 and
// 34 have two lines in the heading font, 33 and 39 have two lines in the small one.
TEST_F(ListTest, BannerFontAndLinesFollowTheTitleForm) {
    struct Case {
        int hadith;
        platform::Font font;
        bool two_lines;
    };
    for (const Case& c : {Case{1, platform::Font::heading, false}, Case{10, platform::Font::heading, true},
                          Case{33, platform::Font::small, true}, Case{39, platform::Font::small, true},
                          Case{34, platform::Font::heading, true}}) {
        h.press(mid_x(c.hadith), mid_y(c.hadith));
        const Banner b = banner_of(h);
        ASSERT_EQ(b.texts.size(), 1u) << c.hadith;
        EXPECT_EQ(b.texts[0].font, c.font) << c.hadith;
        EXPECT_EQ(b.texts[0].name.find('#') != std::string::npos, c.two_lines) << c.hadith;
        // Letting go off the list opens nothing, so the list is still there for the next case.
        h.move(mid_x(c.hadith), 1000);
        h.release(mid_x(c.hadith), 1000);
    }
}

TEST_F(ListTest, BannerNearTheBottomIsNotKeptOnScreen) {
    h.press(mid_x(14), mid_y(14));
    h.move(mid_x(14), 1250);
    const Banner b = banner_of(h);
    ASSERT_EQ(b.bands.size(), 1u);
    // The offsets hold with no clamping: 1250 + 200 = 1450 for the band and 1250 + 210 = 1460 for
    // the title, both below a screen 1280 px high.
    EXPECT_EQ(b.bands[0].y, 1450);
    EXPECT_EQ(b.texts[0].y, 1460);
}

TEST_F(ListTest, OpeningClosesTheListAndSlidesTheChosenPageInFromTheRight) {
    // Set before the opening, so that the favourite control has to change into btn_favourite_1.
    h.state().favourite(5) = 1;
    const int releases = h.renderer().texture_releases();
    h.tap(content::list_button(5));
    auto& s = h.scene();
    EXPECT_EQ(any_of(s, "btn_controller"), nullptr);
    // The bar is parked, not removed, so find still returns it after the opening.
    EXPECT_EQ(s.find("highlight")->x, reader::bar_park_x);
    EXPECT_EQ(s.find("highlight")->y, reader::bar_park_y);
    for (int n = 1; n <= 42; ++n) EXPECT_FALSE(is_active(s, content::list_button(n))) << n;
    EXPECT_EQ(h.state().selected_btn, 0);
    // One release belongs to the opening itself. Hadith 22 would add a second from its page's
    // creation, so this count holds for a page like that of hadith 5.
    EXPECT_EQ(h.renderer().texture_releases(), releases + 1);

    const scene::Element* page = s.find("hadith05_ar");
    ASSERT_NE(page, nullptr);
    // Created at x = 720 and moved once in the frame of the release.
    EXPECT_EQ(page->x, 640);
    EXPECT_EQ(page->y, 0);
    EXPECT_EQ(page->speed, 80);
    EXPECT_EQ(page->direction, 180);
    EXPECT_EQ(h.state().hadith, 5);
    // The favourite control came up 500 px and then took the hadith's form.
    EXPECT_EQ(any_of(s, "btn_favourite"), nullptr);
    ASSERT_NE(s.find("btn_favourite_1"), nullptr);
    EXPECT_LT(s.find("btn_favourite_1")->y, s.height());

    h.settle();
    // At 80 px a frame the page needs 720 / 80 = 9 moves to reach 0. The stopper that halts it is
    // gone afterwards.
    EXPECT_EQ(page->x, 0);
    EXPECT_EQ(page->speed, 0);
    EXPECT_EQ(any_of(s, "stopper"), nullptr);
}

TEST_F(ListTest, MultiPartHadithOpenWithTheirFirstPart) {
    for (int n : {2, 24, 29}) {
        // A new harness for each hadith, since the list has to be on screen for the next opening.
        AppHarness other;
        other.open_from_list(n);
        const std::string stem = "hadith" + content::two_digits(n);
        EXPECT_NE(other.scene().find(stem + "_pg1_ar"), nullptr) << n;
        EXPECT_NE(other.scene().find(stem + "_pg2_ar"), nullptr) << n;
        EXPECT_EQ(other.state().hadith, n);
    }
}

TEST_F(ListTest, SwipeControllerComesExactly22FramesAfterTheRelease) {
    h.press(mid_x(7), mid_y(7));
    h.release(mid_x(7), mid_y(7));
    // The finger goes down again during the opening and stays down.
    h.press(333, 600);
    // The press above takes the first frame after the release and this loop runs frames 2 to 21,
    // looking before each one. The check after the loop therefore sees the state after frame 21,
    // the last without a controller.
    for (int frame = 2; frame <= 21; ++frame) {
        EXPECT_EQ(any_of(h.scene(), "swipe_controller"), nullptr) << frame;
        h.frames();
    }
    EXPECT_EQ(any_of(h.scene(), "swipe_controller"), nullptr);
    h.frames();  // the 22nd frame after the release
    const scene::Element* controller = h.scene().find("swipe_controller");
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->x, -32);
    EXPECT_EQ(controller->y, -32);
    ASSERT_NE(controller->data_if<reader::SwipeTouch>(), nullptr);
    // The controller takes over the finger that is already down: its press_x is 333, while
    // release_x stays 0 because no release has come yet.
    EXPECT_EQ(controller->data_if<reader::SwipeTouch>()->press_x, 333);
    EXPECT_EQ(controller->data_if<reader::SwipeTouch>()->release_x, 0);
}

TEST_F(ListTest, OpeningCountdownIsVoidOnceTheListIsBack) {
    h.tap(content::list_button(7));
    h.frames(5);
    // What a return to the list leaves behind.
    h.state().hadith = 0;
    // With the 5 frames before, 35 have passed since the tap, well beyond the 22 the controller
    // needs, so a countdown still running would have shown itself.
    h.frames(30);
    EXPECT_EQ(any_of(h.scene(), "swipe_controller"), nullptr);
}

TEST_F(ListTest, BackKeyGoesToTheMenuInListModeAndDoesNothingWhileOpening) {
    h.tap(content::list_button(3));
    h.back();
    h.frames(5);
    EXPECT_EQ(h.scene().screen(), "reader");
    EXPECT_EQ(h.state().hadith, 3);

    AppHarness fresh;
    fresh.tap("btn_start");
    fresh.frames();
    fresh.back();
    EXPECT_EQ(fresh.scene().screen(), "menu");
}

TEST_F(ListTest, ReleaseOnTheBarWithNoChoiceIsIgnored) {
    // The bar lies where no list button is.
    scene::Element* bar = h.scene().find("highlight");
    // Moved by hand, because a finger on the list would place the bar on a button and so make a
    // choice.
    bar->x = 300;
    bar->y = 995;
    h.tap(bar->x + 10, bar->y + 10);
    EXPECT_TRUE(is_active(h.scene(), "btn_hadith01"));
    EXPECT_TRUE(is_active(h.scene(), "btn_controller"));
    // An opening would switch on the play control and create the loop pair; their absence shows
    // that no part of it ran.
    EXPECT_FALSE(is_active(h.scene(), "btn_play_all"));
    EXPECT_EQ(any_of(h.scene(), "btn_loop"), nullptr);
    EXPECT_EQ(h.state().hadith, 0);
}

TEST(ListOnFavourites, BarReleaseHandsTheChoiceToTheReaderEvenWhenButtonsCameAfterTheBar) {
    AppHarness h;
    auto& s = h.scene();
    // As on the favourites screen: the marker and a list button created after the menu's bar.
    s.create("favourites", 0, 0);
    s.create("btn_hadith03", 24, 96);
    // The point is inside the button placed at (24, 96), so the bar jumps to y = 96 and lies under
    // the finger at the release.
    h.press(30, 100);
    EXPECT_EQ(s.find("highlight")->y, 96);
    h.release(30, 100);
    EXPECT_EQ(h.state().favourite_selected, 1);
    // The choice crosses the screen change in selected_btn_temp, because btn_controller clears
    // hadith and selected_btn when it is created in the reader.
    EXPECT_EQ(h.state().selected_btn_temp, 3);
    EXPECT_EQ(h.state().btn_pressed, 0);
    EXPECT_EQ(s.screen(), "reader");
}

// A release on the bar where it lies over no list button carries no choice:
// the favourites screen stays rather than open the reader on no hadith.
TEST(ListOnFavourites, BarReleaseWithNoChoiceStaysOnTheFavouritesScreen) {
    AppHarness h;
    auto& s = h.scene();
    s.create("favourites", 0, 0);
    s.create("btn_hadith03", 24, 96);
    scene::Element* bar = s.find("highlight");
    bar->x = 300;
    bar->y = 700;
    h.tap(400, 720);
    // One more frame, so that a screen change asked for by the release would show in the check
    // below.
    h.frames();
    EXPECT_EQ(s.screen(), "menu");
    EXPECT_EQ(h.state().favourite_selected, 0);
    EXPECT_EQ(h.state().selected_btn_temp, 0);
}

// Entered from the favourites screen, the reader keeps its list buttons on
// for the two frames of the hand-over; a tap on one then must not open a
// second hadith beside the favourite.
TEST(ListOnFavourites, ListButtonTappedDuringTheHandOverOpensNothing) {
    AppHarness h("[settings]\ntool_tip = 0\n[favourites]\nfav7 = 1\n");
    h.tap("btn_favourites");
    h.tap(content::list_button(7));
    // Both conditions must hold before the second tap, or it would hit nothing and the test would
    // pass without proving anything.
    ASSERT_EQ(h.scene().screen(), "reader");
    ASSERT_TRUE(h.scene().exists(content::list_button(5)));
    h.tap(content::list_button(5));
    // Long enough for the slide and the 22-frame countdown, so a second hadith would have brought
    // its page, loop pair and swipe controller by now.
    h.frames(40);
    EXPECT_EQ(h.state().hadith, 7);
    int pages = 0, loop_controls = 0;
    for (const scene::Element* e : h.scene().elements()) {
        pages += h.app().catalogue().hadith_of_arabic_first_part(e->kind()) != 0;
        loop_controls += e->kind() == "btn_loop" || e->kind() == "btn_loop_faded";
    }
    EXPECT_EQ(pages, 1);
    // One opening makes a pair, btn_loop and btn_loop_faded; a second opening would raise the
    // count to 4.
    EXPECT_EQ(loop_controls, 2);
    EXPECT_EQ(h.scene().count("swipe_controller"), 1);
    EXPECT_EQ(h.scene().find("hadith07_ar")->x, 0);
}

TEST(BtnController, ClearsTheShownHadithAndLeavesWhenAFavouriteOpens) {
    for (int favourite_selected : {0, 1}) {
        AppHarness h;
        h.state().favourite_selected = favourite_selected;
        h.state().hadith = 9;
        h.state().selected_btn = 9;
        // No frame runs after this, so the results come from the creation itself. Both values are
        // cleared in either case; only whether the controller stays depends on favourite_selected.
        h.scene().create("btn_controller", -32, 0);
        EXPECT_EQ(h.scene().exists("btn_controller"), favourite_selected == 0);
        EXPECT_EQ(h.state().hadith, 0);
        EXPECT_EQ(h.state().selected_btn, 0);
    }
}

}  // namespace
