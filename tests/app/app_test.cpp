// The app put together: every kind a pack may name is known, and a layout
// naming one the app does not know is told once, naming its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app.h"
#include "demo_pack.h"
#include "support/app_harness.h"

namespace {

TEST(App, KnowsEveryKindOfTheCatalogueAndWhichOnesDrawAnImage) {
    const std::map<std::string, bool> kinds = app::pack_rules().kinds;
    const std::pair<const char*, bool> expected[] = {
        {"btn_play_all", true},      {"hadith02_pg3_en", true},   {"hadith24_pg2_ar", true}, {"highlight2414", true},
        {"btn_hadith42", true},      {"tool_tip_pause", true},    {"menu_title", true},      {"fb_icon", true},
        {"swipe_controller", false}, {"favourite_selected", false}, {"favourites", false},   {"btn_controller", false},
    };
    for (const auto& [kind, has_image] : expected) {
        ASSERT_TRUE(kinds.count(kind)) << kind;
        EXPECT_EQ(kinds.at(kind), has_image) << kind;
    }
    EXPECT_FALSE(kinds.count("highlight2415"));
    EXPECT_FALSE(kinds.count("hadith25_pg3_en"));
}

TEST(App, ALayoutKindNoModuleKnowsIsToldOnceWithItsLine) {
    content::ContentPack pack = tools::demo_pack_in_memory(content::Catalogue());
    scene::Layout intro = *pack.layout("intro");
    intro.entries.push_back({"intro_logo", 0, 0, 4});
    pack.set_layout("intro", intro);
    testing_support::TempDir dir;
    platform::headless::HeadlessRenderer renderer;
    platform::headless::HeadlessSound sound;
    platform::headless::HeadlessSystem system;
    app::App first(pack, dir.file("data.ini"), renderer, sound, system);
    app::App second(pack, dir.file("data.ini"), renderer, sound, system);
    const auto& problems = pack.problems();
    EXPECT_EQ(std::count(problems.begin(), problems.end(),
                         "layouts/intro.layout: line 4: 'intro_logo' is no element kind the app knows"),
              1);
    EXPECT_EQ(problems.size(), 1u);
}

}  // namespace
