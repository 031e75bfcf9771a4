// Page parts: what the first Arabic part's creation sets, the slide halted
// by stoppers, lower parts, and the drag-scroll limits of pages in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/pages.h"
#include "reader/reader_test_support.h"

namespace {

using reader_test::any_of;
using testing_support::AppHarness;

// Vertical drags at this x touch nothing but the page and the base bar.
constexpr double drag_x = 700;

TEST(Pages, FirstArabicPartMakesItsHadithTheShownOne) {
    AppHarness h;
    h.open_from_list(24);
    auto& st = h.state();
    EXPECT_EQ(st.hadith, 24);
    EXPECT_EQ(st.playing, 2400);
    EXPECT_EQ(st.hadith_length, 219 * 60);
    EXPECT_EQ(st.timer, 219 * 60);

    // A later creation (as the switch back from English makes) sets them afresh.
    st.playing = 2405;
    st.timer = 17;
    st.favourite(24) = 1;
    h.scene().remove_kind("hadith24_pg1_ar");
    h.frames();
    h.scene().create("hadith24_pg1_ar", 0, 0);
    EXPECT_EQ(st.playing, 2400);
    EXPECT_EQ(st.timer, 219 * 60);
    EXPECT_NE(h.scene().find("btn_favourite_1"), nullptr);
    EXPECT_EQ(any_of(h.scene(), "btn_favourite"), nullptr);

    st.favourite(12) = 0;
    h.scene().create("hadith12_ar", 0, 0);
    EXPECT_EQ(st.hadith, 12);
    EXPECT_EQ(st.hadith_length, 23 * 60);
    EXPECT_NE(h.scene().find("btn_favourite"), nullptr);
}

TEST(Pages, OnlyHadith22ReleasesTexturesOnCreation) {
    AppHarness h;
    int before = h.renderer().texture_releases();
    h.scene().create("hadith21_ar", 0, 0);
    EXPECT_EQ(h.renderer().texture_releases(), before);
    h.scene().create("hadith22_ar", 0, 0);
    EXPECT_EQ(h.renderer().texture_releases(), before + 1);

    // Opened from the list, the page's own release comes before the opening's.
    AppHarness listed;
    listed.tap("btn_start");
    listed.frames();
    before = listed.renderer().texture_releases();
    listed.tap(content::list_button(22));
    EXPECT_EQ(listed.renderer().texture_releases(), before + 2);
}

// The x at which the page is drawn in each frame until it comes to rest.
std::vector<double> slide_in(AppHarness& h, int hadith, const std::string& part) {
    h.tap("btn_start");
    h.frames();
    h.tap(content::list_button(hadith));
    std::vector<double> drawn;
    for (int i = 0; i < 40; ++i) {
        const auto calls = h.renderer().images_named(part);
        if (calls.size() == 1) drawn.push_back(calls[0].x);
        h.frames();
    }
    return drawn;
}

TEST(Pages, SlideFromTheRightStopsAtTheEdgeWithoutOvershootOnAnyWidth) {
    struct Case {
        int width;
        double last_moving_x;
    };
    for (const Case c : {Case{720, 80}, Case{600, 40}}) {
        app::AppOptions options;
        options.screen_width = c.width;
        AppHarness h("", options);
        h.pack().set_image_size("hadith05_ar", {c.width, 1050});
        const std::vector<double> drawn = slide_in(h, 5, "hadith05_ar");
        ASSERT_FALSE(drawn.empty());
        for (double x : drawn) EXPECT_GE(x, 0) << c.width;
        // Multiples of 80 from the screen width down, then rest at 0.
        EXPECT_EQ(drawn.front(), c.width - 80);
        const auto rest = std::find(drawn.begin(), drawn.end(), 0.0);
        ASSERT_NE(rest, drawn.end()) << c.width;
        EXPECT_EQ(*(rest - 1), c.last_moving_x) << c.width;
        for (auto it = rest; it != drawn.end(); ++it) EXPECT_EQ(*it, 0) << c.width;
        EXPECT_EQ(any_of(h.scene(), "stopper"), nullptr) << c.width;
        EXPECT_EQ(h.scene().find("hadith05_ar")->speed, 0);
    }
}

TEST(Pages, StopperHaltsOnlyFirstArabicParts) {
    AppHarness h;
    h.open_from_list(5);
    auto& s = h.scene();
    s.create("stopper", -32, 0);
    for (const char* kind : {"hadith24_pg2_ar", "hadith05_en"}) {
        scene::Element* part = s.create(kind, -200, 0);
        part->speed = 80;
        part->direction = 180;
    }
    h.frames();
    EXPECT_EQ(s.count("stopper"), 1);
    EXPECT_EQ(s.find("hadith05_en")->x, -280);
    EXPECT_EQ(s.find("hadith05_en")->speed, 80);
}

TEST(Pages, LowerPartsFollowTheirFirstPartAndGoWhenItGoes) {
    AppHarness h;
    h.open_from_list(24);
    auto& s = h.scene();
    const scene::Element* first = s.find("hadith24_pg1_ar");
    const scene::Element* lower = s.find("hadith24_pg2_ar");
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->x, 0);
    EXPECT_EQ(lower->y, first->height);

    // Hadith 2's English page: the second part creates the third; when the
    // first part goes, the others are gone within the next frame.
    s.remove_at(360, 100);
    s.remove_kind("hadith24_pg1_ar");
    s.create("hadith02_pg1_en", 0, 0);
    ASSERT_NE(s.find("hadith02_pg2_en"), nullptr);
    ASSERT_NE(s.find("hadith02_pg3_en"), nullptr);
    EXPECT_EQ(s.find("hadith02_pg2_en")->y, 900);
    EXPECT_EQ(s.find("hadith02_pg3_en")->y, 1800);
    h.frames();
    EXPECT_EQ(any_of(s, "hadith24_pg2_ar"), nullptr);
    s.remove_kind("hadith02_pg1_en");
    h.frames();
    EXPECT_EQ(any_of(s, "hadith02_pg2_en"), nullptr);
    EXPECT_EQ(any_of(s, "hadith02_pg3_en"), nullptr);
}

TEST(Pages, LowerPartSlidesWithItsFirstPart) {
    AppHarness h;
    h.tap("btn_start");
    h.frames();
    h.tap(content::list_button(29));
    auto& s = h.scene();
    for (int i = 0; i < 12; ++i) {
        const double first_x = s.find("hadith29_pg1_ar")->x;
        h.frames();
        // Placed from the first part every frame, before that frame's movement.
        EXPECT_EQ(s.find("hadith29_pg2_ar")->x, first_x);
    }
    EXPECT_EQ(s.find("hadith29_pg2_ar")->x, 0);
}

class DragTest : public ::testing::Test {
protected:
    void open(int hadith) {
        h.open_from_list(hadith);
        h.settle();
    }
    double y_of(const std::string& kind) { return h.scene().find(kind)->y; }
    double anchor_of(const std::string& kind) {
        const reader::DragAnchor* a = h.scene().find(kind)->data_if<reader::DragAnchor>();
        return a ? a->temp_y : -9999;
    }

    AppHarness h;
};

TEST_F(DragTest, OnePartPageDoesNotFollowTheFinger) {
    open(5);
    h.drag(drag_x, 800, drag_x, 300);
    EXPECT_EQ(y_of("hadith05_ar"), 0);
}

TEST_F(DragTest, PageInPartsFollowsTheFingerAndKeepsToItsLimits) {
    open(24);
    const std::string first = "hadith24_pg1_ar";
    // Base 230 px, parts 1000 + 1000: the end may rise to 1280 - 230.
    const double end_limit = 1280 - 230 - 2000;

    h.press(drag_x, 800);
    h.move(drag_x, 500);
    EXPECT_EQ(y_of(first), -300);
    EXPECT_EQ(y_of("hadith24_pg2_ar"), 700);
    h.release(drag_x, 500);
    EXPECT_EQ(y_of(first), -300);
    EXPECT_EQ(anchor_of(first), -300);

    // Pushed up past its end: the end rests at H - M.
    h.drag(drag_x, 1250, drag_x, 50);
    h.drag(drag_x, 1250, drag_x, 50);
    EXPECT_EQ(y_of(first), end_limit);
    EXPECT_EQ(anchor_of(first), end_limit);

    // Pulled down past the top: back at 0.
    h.drag(drag_x, 50, drag_x, 1250);
    h.drag(drag_x, 50, drag_x, 1250);
    EXPECT_EQ(y_of(first), 0);
    EXPECT_EQ(anchor_of(first), 0);
    EXPECT_EQ(h.scene().find(first)->x, 0);
}

TEST_F(DragTest, PressAndReleaseWithoutMovementLeavesThePageWhereItIs) {
    open(24);
    h.drag(drag_x, 800, drag_x, 400);
    const double rest = y_of("hadith24_pg1_ar");
    h.tap(drag_x, 600);
    EXPECT_EQ(y_of("hadith24_pg1_ar"), rest);
    // A release away from the last followed point still leaves anchor and page together.
    h.press(drag_x, 600);
    h.release(drag_x, 450);
    EXPECT_EQ(anchor_of("hadith24_pg1_ar"), y_of("hadith24_pg1_ar"));
    h.drag(drag_x, 600, drag_x, 500);
    EXPECT_EQ(y_of("hadith24_pg1_ar"), anchor_of("hadith24_pg1_ar"));
}

TEST_F(DragTest, PageShorterThanTheScreenEndsEveryReleaseAtTheBottomMargin) {
    h.pack().set_image_size("hadith24_pg1_ar", {720, 300});
    h.pack().set_image_size("hadith24_pg2_ar", {720, 300});
    open(24);
    h.drag(drag_x, 500, drag_x, 900);
    EXPECT_EQ(y_of("hadith24_pg1_ar"), 1280 - 230 - 600);
    h.tap(drag_x, 500);
    EXPECT_EQ(y_of("hadith24_pg1_ar"), 1280 - 230 - 600);
}

TEST(DragLimits, EnglishPageOfHadith4EndsAt223WhateverTheBaseBar) {
    struct Case {
        int hadith;
        int base_height;
        double margin;
    };
    for (const Case c : {Case{4, 223, 223}, Case{4, 300, 223}, Case{19, 300, 300}, Case{25, 223, 223}}) {
        AppHarness h;
        h.pack().set_image_size("base", {720, c.base_height});
        h.open_from_list(c.hadith);
        h.settle();
        // The English page in place of the Arabic one, as the translation control shows it.
        auto& s = h.scene();
        const content::HadithRecord& record = *h.app().catalogue().find(c.hadith);
        s.remove_kind(record.arabic_parts.front());
        h.frames();
        s.create(record.english_parts[0], 0, 0);
        h.frames();
        const scene::Element* first = s.find(record.english_parts[0]);
        const scene::Element* second = s.find(record.english_parts[1]);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->y, 900) << c.hadith;
        h.drag(drag_x, 1250, drag_x, 50);
        h.drag(drag_x, 1250, drag_x, 50);
        EXPECT_EQ(first->y, 1280 - c.margin - 1800) << c.hadith << " base " << c.base_height;
        h.frames();
        EXPECT_EQ(second->y, 1280 - c.margin - 900) << c.hadith;
        EXPECT_EQ(second->x, 0);
    }
}

TEST_F(DragTest, PageInPartsOpenedAfterAStaleSwipeFlagDoesNotJump) {
    // A swipe onto a one-part hadith would leave the flag set; the next
    // page in parts opened by a release must still rest with its anchor at y.
    h.tap("btn_start");
    h.frames();
    h.state().just_swiped = 1;
    h.tap(content::list_button(24));
    h.settle();
    EXPECT_EQ(anchor_of("hadith24_pg1_ar"), 0);
    h.drag(drag_x, 800, drag_x, 500);
    EXPECT_EQ(y_of("hadith24_pg1_ar"), -300);
}

class ThreePartsTest : public ::testing::Test {
protected:
    ThreePartsTest() : h(testing_support::catalogue_with_three_parts(5, 9), "[settings]\ntool_tip = 0\n") {}
    void open() {
        h.open_from_list(5);
        h.settle();
    }
    const scene::Element* part(const std::string& language, int i) {
        return any_of(h.scene(), content::page_part_names(5, 3, language)[static_cast<std::size_t>(i)]);
    }
    // The y of each part, or -9999 for one that does not exist.
    std::vector<double> ys(const std::string& language) {
        std::vector<double> out;
        for (int i = 0; i < 3; ++i) out.push_back(part(language, i) ? part(language, i)->y : -9999);
        return out;
    }
    int parts_left() {
        int n = 0;
        for (const char* language : {"ar", "en"}) {
            for (int i = 0; i < 3; ++i) n += part(language, i) != nullptr;
        }
        return n;
    }

    AppHarness h;
};

// The parts of a page sliding in, each frame until it rests: all three
// exist and take the first part's x as it was before the frame's movement.
void expect_three_parts_slide_together(AppHarness& h) {
    const std::vector<std::string> parts = content::page_part_names(5, 3, "ar");
    for (int i = 0; i < 12; ++i) {
        const scene::Element* first = any_of(h.scene(), parts[0]);
        const double first_x = first ? first->x : -9999;
        h.frames();
        ASSERT_NE(any_of(h.scene(), parts[2]), nullptr) << "frame " << i;
        if (first_x == -9999) continue;
        EXPECT_EQ(any_of(h.scene(), parts[1])->x, first_x) << "frame " << i;
        EXPECT_EQ(any_of(h.scene(), parts[2])->x, first_x) << "frame " << i;
    }
    h.settle();
    EXPECT_EQ(any_of(h.scene(), parts[2])->x, 0);
}

TEST_F(ThreePartsTest, EveryArabicPartIsCreatedBelowTheOneAboveAndFollowsTheFirst) {
    h.tap("btn_start");
    h.frames();
    h.tap(content::list_button(5));
    expect_three_parts_slide_together(h);
    h.settle();
    EXPECT_EQ(ys("ar"), (std::vector<double>{0, 1000, 2000}));

    // The scroll range counts all three parts: the end rises to the bar's top.
    const double end = 1280 - 230 - 3000;
    for (int i = 0; i < 3; ++i) h.drag(drag_x, 1250, drag_x, 50);
    h.frames();
    EXPECT_EQ(ys("ar"), (std::vector<double>{end, end + 1000, end + 2000}));

    // Back to the list: every part is gone the next frame.
    h.back();
    h.frames(2);
    EXPECT_EQ(parts_left(), 0);
}

TEST_F(ThreePartsTest, OverlaysLieOnThePartTheirLinesAreOn) {
    open();
    h.drag(drag_x, 1250, drag_x, 50);
    h.drag(drag_x, 1250, drag_x, 50);
    const std::vector<int> part_of_segment = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    for (int k = 1; k <= 9; ++k) {
        h.tap("btn_play_next");
        h.frames();
        const scene::Element* overlay = h.scene().find(content::segment_overlay(content::segment_id(5, k)));
        ASSERT_NE(overlay, nullptr) << "segment " << k;
        EXPECT_EQ(overlay->y, part("ar", part_of_segment[static_cast<std::size_t>(k - 1)])->y) << "segment " << k;
    }
    // The last overlay keeps to its part while the page is dragged.
    h.drag(drag_x, 300, drag_x, 700);
    h.frames();
    EXPECT_EQ(h.scene().find(content::segment_overlay(509))->y, part("ar", 2)->y);
}

TEST_F(ThreePartsTest, TranslationSwapsAllThreePartsEachWay) {
    open();
    h.drag(drag_x, 1250, drag_x, 50);
    h.tap("eng_trans");
    h.frames();
    EXPECT_EQ(ys("ar"), (std::vector<double>{-9999, -9999, -9999}));
    EXPECT_EQ(ys("en"), (std::vector<double>{0, 900, 1800}));
    for (int i = 0; i < 3; ++i) h.drag(drag_x, 1250, drag_x, 50);
    h.frames();
    const double end = 1280 - 230 - 2700;
    EXPECT_EQ(ys("en"), (std::vector<double>{end, end + 900, end + 1800}));

    h.tap("arabic_trans");
    h.frames(2);
    EXPECT_EQ(ys("en"), (std::vector<double>{-9999, -9999, -9999}));
    EXPECT_EQ(ys("ar"), (std::vector<double>{0, 1000, 2000}));
}

TEST_F(ThreePartsTest, SwipeBringsInAndTakesAwayAllThreeParts) {
    h.open_from_list(4);
    h.settle();
    reader_test::swipe(h, 600, 300);
    ASSERT_EQ(h.state().hadith, 5);
    expect_three_parts_slide_together(h);
    EXPECT_EQ(ys("ar"), (std::vector<double>{0, 1000, 2000}));
    reader_test::swipe(h, 600, 300);
    h.settle();
    EXPECT_EQ(h.state().hadith, 6);
    EXPECT_EQ(parts_left(), 0);
}

TEST(ThreeParts, FavouriteHandOverSlidesInAllThreeParts) {
    AppHarness h(testing_support::catalogue_with_three_parts(5, 9), "[settings]\ntool_tip = 0\n[favourites]\nfav5 = 1\n");
    h.tap("btn_favourites");
    h.tap(content::list_button(5));
    h.frames();
    expect_three_parts_slide_together(h);
    EXPECT_EQ(h.state().hadith, 5);
    EXPECT_EQ(h.scene().find("hadith05_pg3_ar")->y, 2000);
}

}  // namespace
