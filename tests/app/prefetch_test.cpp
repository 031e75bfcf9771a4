// What is decoded ahead: the images the next touch may need, most likely first.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/prefetch.h"
#include "support/app_harness.h"

namespace {

using testing_support::AppHarness;

std::vector<std::string> ahead(AppHarness& h) {
    return app::images_ahead(h.scene(), h.state(), h.app().catalogue(), h.pack());
}

// Where an image comes in the answer; -1 when it is not there.
long place(const std::vector<std::string>& images, const std::string& image) {
    auto it = std::find(images.begin(), images.end(), image);
    return it == images.end() ? -1 : it - images.begin();
}

TEST(ImagesAhead, OnAShownHadithTheNextComesFirstThenTheListThenThePreviousThenTheOtherLanguage) {
    AppHarness h("[settings]\ntool_tip=0\n");
    h.open_from_list(3);
    const std::vector<std::string> a = ahead(h);
    EXPECT_EQ(place(a, "hadith04_ar"), 0);
    EXPECT_GT(place(a, content::list_button(1)), 0);
    EXPECT_GT(place(a, content::list_button(42)), 0);
    // The loop pair, made only when a hadith opens; the other face of a control.
    EXPECT_GT(place(a, "btn_loop_faded"), 0);
    EXPECT_GT(place(a, "btn_favourite_1"), 0);
    // The previous hadith: a page in parts, with what shows of it at rest.
    EXPECT_GT(place(a, "hadith02_pg1_ar"), place(a, content::list_button(42)));
    EXPECT_GT(place(a, "hadith03_en"), place(a, "hadith02_pg1_ar"));
    // What shows already needs no decoding.
    EXPECT_EQ(place(a, "hadith03_ar"), -1);
    EXPECT_EQ(place(a, "base"), -1);
    EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), a.size()) << "each image once";
}

TEST(ImagesAhead, TheFirstHadithHasOneNeighbourAndAPageInPartsWantsItsLowerParts) {
    AppHarness first("[settings]\ntool_tip=0\n");
    first.open_from_list(1);
    EXPECT_EQ(place(ahead(first), "hadith02_pg1_ar"), 0);
    AppHarness parts("[settings]\ntool_tip=0\n");
    parts.open_from_list(24);
    const std::vector<std::string> a = ahead(parts);
    EXPECT_GE(place(a, "hadith24_pg2_ar"), 0);
    EXPECT_GE(place(a, "hadith25_ar"), 0);
    EXPECT_GE(place(a, "hadith23_ar"), 0);
}

TEST(ImagesAhead, APageInThreePartsWantsEveryLowerPartAndANeighbourWhatShowsAtRest) {
    const content::Catalogue catalogue = testing_support::catalogue_with_three_parts(5, 9);
    AppHarness shown(catalogue, "[settings]\ntool_tip=0\n");
    shown.open_from_list(5);
    const std::vector<std::string> a = ahead(shown);
    EXPECT_GE(place(a, "hadith05_pg2_ar"), 0);
    EXPECT_GE(place(a, "hadith05_pg3_ar"), 0);
    // From hadith 4 a swipe brings in the first two parts on screen; the third lies below it.
    AppHarness before(catalogue, "[settings]\ntool_tip=0\n");
    before.open_from_list(4);
    const std::vector<std::string> b = ahead(before);
    EXPECT_EQ(place(b, "hadith05_pg1_ar"), 0);
    EXPECT_GT(place(b, "hadith05_pg2_ar"), 0);
    EXPECT_EQ(place(b, "hadith05_pg3_ar"), -1);
}

TEST(ImagesAhead, TheEnglishPageWantsItsLowerPartsAndTheArabicPage) {
    AppHarness h("[settings]\ntool_tip=0\n");
    h.open_from_list(2);
    h.tap("eng_trans");
    const std::vector<std::string> a = ahead(h);
    EXPECT_GE(place(a, "hadith02_pg2_en"), 0);
    EXPECT_GE(place(a, "hadith02_pg1_ar"), 0);
    EXPECT_EQ(place(a, "hadith02_pg1_en"), -1);
}

TEST(ImagesAhead, TheListWantsThePageUnderTheFingerAndTheMenuTheReader) {
    AppHarness h("[settings]\ntool_tip=0\n");
    const std::vector<std::string> on_menu = ahead(h);
    EXPECT_GE(place(on_menu, content::list_button(7)), 0);
    EXPECT_GE(place(on_menu, "btn_play_all"), 0);
    h.tap("btn_start");
    h.frames();
    h.press(h.scene().find(content::list_button(7))->x + 10, h.scene().find(content::list_button(7))->y + 10);
    const std::vector<std::string> a = ahead(h);
    EXPECT_EQ(place(a, "hadith07_ar"), 0);
    // The controls a shown hadith brings, hidden on the list.
    EXPECT_GE(place(a, "btn_play_all"), 0);
}

TEST(ImagesAhead, TheAnswerIsHandedOnOnlyWhenItChanges) {
    AppHarness h("[settings]\ntool_tip=0\n");
    app::ImagesAhead images;
    auto update = [&] { return images.update(h.scene(), h.state(), h.app().catalogue(), h.pack()); };
    EXPECT_TRUE(update());
    EXPECT_FALSE(update());
    h.open_from_list(5);
    EXPECT_TRUE(update());
    EXPECT_EQ(images.images(), ahead(h));
    h.frames(10);
    EXPECT_FALSE(update());
    // The bar turns to its playing controls: another set does not show.
    h.tap("btn_play_all");
    EXPECT_TRUE(update());
    EXPECT_EQ(images.images(), ahead(h));
}

}  // namespace
