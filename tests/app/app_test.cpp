// The app put together: every kind a pack may name is known, and a layout
// naming one the app does not know is told once, naming its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "content/pack_catalogue.h"
#include "demo_pack.h"
#include "support/app_harness.h"

namespace {

TEST(App, KnowsEveryKindOfTheCatalogueAndWhichOnesDrawAnImage) {
    const std::map<std::string, bool> kinds = app::pack_rules(content::Catalogue()).kinds;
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

namespace {

// A pack folder holding only a catalogue.json, with the app's own layouts
// in memory: enough to see which catalogue the app runs on.
struct PackWithCatalogue {
    explicit PackWithCatalogue(const std::string& catalogue_text) {
        std::ofstream(dir.file("catalogue.json"), std::ios::binary) << catalogue_text;
    }
    content::ContentPack load() const {
        content::ContentPack pack(dir.path());
        const content::ContentPack demo = tools::demo_pack_in_memory(pack.catalogue());
        for (std::string_view screen : content::ContentPack::screens)
            pack.set_layout(std::string(screen), *demo.layout(std::string(screen)));
        return pack;
    }
    testing_support::TempDir dir;
};

std::vector<content::HadithRecord> built_in_records() { return content::Catalogue().all(); }

// A pack's own catalogue replaces the built-in table, and with it go the
// built-in content's exceptions: hadith 4's English page ends at the bar,
// hadith 22's page and overlays 101, 2401 and 2901 release no textures, and
// every overlay of a page in parts follows the part overlays.txt names.
TEST(App, APackCatalogueReplacesTheBuiltInTableWithoutItsExceptions) {
    std::vector<content::HadithRecord> records = built_in_records();
    for (auto& r : records) {
        r.arrival_releases_textures = false;
        r.english_end_margin = 0;
        r.overlay_rules.clear();
    }
    records[0].segments = 3;
    records[0].seconds = 12;
    PackWithCatalogue folder(content::write_pack_catalogue(records));
    content::ContentPack pack = folder.load();
    for (const std::string& p : pack.problems()) EXPECT_EQ(p.find("catalogue"), std::string::npos) << p;
    const content::Catalogue& catalogue = pack.catalogue();
    EXPECT_TRUE(catalogue.from_pack());
    EXPECT_EQ(catalogue.last_segment_id(1), 103);
    EXPECT_EQ(catalogue.end_countdown_frames(1, 60), 13 * 60);
    for (const content::HadithRecord& r : catalogue.all()) {
        EXPECT_FALSE(r.arrival_releases_textures) << r.number;
        EXPECT_EQ(r.english_end_margin, 0) << r.number;
        EXPECT_TRUE(r.overlay_rules.empty()) << r.number;
    }
    const std::map<std::string, bool> kinds = app::pack_rules(catalogue).kinds;
    EXPECT_TRUE(kinds.count("highlight103"));
    EXPECT_FALSE(kinds.count("highlight104"));

    testing_support::TempDir data;
    platform::headless::HeadlessRenderer renderer;
    platform::headless::HeadlessSound sound;
    platform::headless::HeadlessSystem system;
    app::App app(pack, data.file("data.ini"), renderer, sound, system);
    EXPECT_EQ(app.catalogue().last_segment_id(1), 103);
}

TEST(App, APackCatalogueTheAppCannotUseIsToldAndTheBuiltInTableHolds) {
    std::vector<content::HadithRecord> records = built_in_records();
    records[6].segments = 100;
    const struct {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"a record out of the rules", content::write_pack_catalogue(records),
         "catalogue.json: record 7: field 'segments': 100 is not from 1 to 99; the built-in catalogue is used"},
        {"no JSON", "not json", "catalogue.json: not JSON (at byte 2); the built-in catalogue is used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PackWithCatalogue folder(c.text);
        content::ContentPack pack = folder.load();
        EXPECT_FALSE(pack.catalogue().from_pack());
        EXPECT_EQ(pack.catalogue().last_segment_id(7), content::Catalogue().last_segment_id(7));
        ASSERT_FALSE(pack.problems().empty());
        EXPECT_EQ(pack.problems().front(), c.line);
    }
}

}  // namespace
