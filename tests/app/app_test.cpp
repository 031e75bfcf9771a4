// The app put together: every kind a pack may name is known, and a layout
// naming one the app does not know is told once, naming its file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "bar/kinds.h"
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

namespace {

// Frames until the app is still, at most `limit`; -1 when it never is.
int frames_until_still(testing_support::AppHarness& h, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (h.app().still()) return i;
        h.frames();
    }
    return -1;
}

// The app is still only while nothing can change: the end countdown of a
// one-shot recitation keeps it awake although nothing on the screen moves,
// a looping one does not; a desktop gesture keeps it awake to its end, a
// move of the keyboard's focus until the frame that draws it.
TEST(App, IsStillOnlyWhileNoTimerCountsAndNoGestureIsUnderWay) {
    testing_support::AppHarness h("[settings]\nloop = 0\ntool_tip = 0\n");
    EXPECT_GE(frames_until_still(h, 5), 0) << "the menu at rest";
    h.open_from_list(12);
    h.settle();
    ASSERT_GE(frames_until_still(h, 60), 0) << "the page at rest";

    using bar::kind::btn_loop_faded, bar::kind::btn_play_all, bar::kind::pause, bar::kind::stop;
    h.tap(std::string(btn_play_all));
    const int timer = h.state().timer;
    EXPECT_EQ(frames_until_still(h, 120), -1) << "the end countdown counts";
    EXPECT_LT(h.state().timer, timer);
    h.tap(std::string(pause));
    EXPECT_GE(frames_until_still(h, 5), 0) << "paused, nothing counts";

    h.tap(std::string(stop));
    h.tap(std::string(btn_loop_faded));
    h.tap(std::string(btn_play_all));
    ASSERT_EQ(h.sound().playing().size(), 1u);
    EXPECT_TRUE(h.sound().playing().front().looping);
    EXPECT_GE(frames_until_still(h, 5), 0) << "a looping recitation waits for no end";

    // Hadith 24 is longer than the page: the wheel scrolls it.
    h.tap(std::string(stop));
    h.tap(std::string(bar::kind::hadith_selection));
    h.frames(30);
    h.open_from_list(24);
    h.settle();
    ASSERT_GE(frames_until_still(h, 60), 0);
    h.app().queue_input(platform::InputEvent::wheel(-3));
    EXPECT_FALSE(h.app().still()) << "a wheel step waiting";
    EXPECT_GT(frames_until_still(h, 600), 3) << "the scroll's drag and glide";

    // The keyboard's focus moved, by Tab or by a screen reader: the next frame draws its ring.
    for (const auto& move : std::vector<std::function<void()>>{
             [&] { h.app().queue_input(platform::InputEvent::of_key(platform::Key::focus_next)); },
             [&] { h.app().focus_on(h.scene().find(std::string(bar::kind::btn_play_all))->id()); }}) {
        ASSERT_GE(frames_until_still(h, 60), 0);
        move();
        EXPECT_FALSE(h.app().still()) << "the focus moved";
        h.frames(1);
        EXPECT_GE(frames_until_still(h, 5), 0);
    }
}

}  // namespace
