// The demo pack: complete, with the described titles and layouts, sounds of
// exactly their length, and good to the checker. Its pictures and overlays are
// checked against the layout engine with the edition builder's tests.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "content/catalogue.h"
#include "content/content_pack.h"
#include "demo_pack.h"
#include "app/sdl/content_check.h"

namespace fs = std::filesystem;

namespace {

// Checks the demo pack on disk against three sources: the content checker, the catalogue, and the
// description that tools::describe_demo_pack builds in memory. Files are counted by name and
// looked up by hadith and segment number, and titles and layouts are read back through ContentPack
// and compared with the description. Sound lengths are compared sample for sample with the
// catalogue's seconds. The last test reads no files and works out from the described sizes and
// positions whether pictures overlap or leave the screen.
const std::string pack_dir = HADITH_DEMO_CONTENT;

// Files in `sub` that are `prefix`, then digits (and `_pgN` parts where
// allowed), then `suffix`.
int count_files(const std::string& sub, const std::string& prefix, const std::string& suffix, bool parts = false) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(pack_dir + "/" + sub)) {
        std::string name = e.path().filename().string();
        // A name must be longer than prefix and suffix together, so at least one character is left
        // between them and the subtraction below cannot wrap. highlight.png, the selection bar, is
        // passed over here and is not counted as an overlay.
        if (!e.is_regular_file() || name.size() <= prefix.size() + suffix.size()) continue;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
        std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        // For hadith24_pg1_ar.png the middle is 24_pg1; erasing three characters from position 2
        // leaves 241, which passes the test for digits. Only a two-digit number with a one-digit
        // part has this form.
        if (parts && middle.size() == 6 && middle.compare(2, 3, "_pg") == 0) middle.erase(2, 3);
        if (middle.find_first_not_of("0123456789") == std::string::npos) ++n;
    }
    return n;
}

// Both values stay 0 when the file cannot be read. `samples` counts for one channel, so dividing
// it by `rate` gives seconds.
struct WavInfo {
    int rate = 0;
    long samples = 0;
};

WavInfo read_wav(const std::string& path) {
    SDL_AudioSpec audio;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    WavInfo info;
    if (!SDL_LoadWAV(path.c_str(), &audio, &buf, &len)) return info;
    // Only the length and the format are needed from here on, so the buffer is released at once.
    SDL_FreeWAV(buf);
    info.rate = audio.freq;
    // Bytes are divided by the bytes of one sample and then by the channels: 64000 bytes of 16-bit
    // mono are 32000 samples, and in stereo 16000.
    info.samples = static_cast<long>(len) / (SDL_AUDIO_BITSIZE(audio.format) / 8) / audio.channels;
    return info;
}

TEST(DemoPack, PassesTheContentChecker) {
    std::ostringstream report;
    EXPECT_EQ(app::check_content(pack_dir, report), 0) << report.str();
    EXPECT_NE(report.str().find("content OK"), std::string::npos) << report.str();
}

TEST(DemoPack, HoldsEveryAssetTheCatalogueCounts) {
    EXPECT_EQ(count_files("images", "hadith", "_ar.png", true), 45);
    EXPECT_EQ(count_files("images", "hadith", "_en.png", true), 49);
    EXPECT_EQ(count_files("images", "highlight", ".png"), 245);
    EXPECT_EQ(count_files("images", "btn_hadith", ".png"), 42);
    // There is one sound for each of the 245 segments, matching the overlays, and one recitation
    // for each of the 42 hadith: 245 + 42 = 287.
    EXPECT_EQ(count_files("sounds", "", ".wav"), 287);
    const content::Catalogue catalogue;
    for (const content::HadithRecord& r : catalogue.all()) {
        EXPECT_TRUE(fs::is_regular_file(pack_dir + "/sounds/" + std::to_string(r.number) + ".wav")) << r.number;
        for (int k = 1; k <= r.segments; ++k) {
            // Looking each name up catches a wrongly numbered file, which would still make up the
            // total above.
            EXPECT_TRUE(fs::is_regular_file(pack_dir + "/sounds/" + std::to_string(r.number * 100 + k) + ".wav"));
        }
    }
    for (const char* f : {"fonts/heading.ttf", "fonts/small.ttf", "titles.txt", "overlays.txt", "layouts/menu.layout",
                          "layouts/reader.layout", "layouts/intro.layout", "layouts/contact.layout"}) {
        EXPECT_TRUE(fs::is_regular_file(pack_dir + "/" + f)) << f;
    }
    // Under 100 MB in all.
    std::uintmax_t bytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(pack_dir)) {
        if (e.is_regular_file()) bytes += e.file_size();
    }
    EXPECT_LT(bytes, 100u * 1000 * 1000);
}

TEST(DemoPack, TitlesAndLayoutsReadBackAsDescribed) {
    const content::Catalogue catalogue;
    const tools::DemoPack d = tools::describe_demo_pack(catalogue);
    const content::ContentPack pack(pack_dir);
    EXPECT_TRUE(pack.problems().empty());
    // Titles are indexed by hadith number, so the loop starts at 1.
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(pack.title(n), d.titles[static_cast<std::size_t>(n)]) << n;
    for (const auto& [screen, layout] : d.layouts) {
        const scene::Layout* got = pack.layout(screen);
        ASSERT_NE(got, nullptr) << screen;
        // Has to stop the test, as the loop below uses the same index for both lists. Entries are
        // compared in order, so a changed order fails too.
        ASSERT_EQ(got->entries.size(), layout.entries.size()) << screen;
        for (std::size_t i = 0; i < layout.entries.size(); ++i) {
            EXPECT_EQ(got->entries[i].kind, layout.entries[i].kind);
            EXPECT_EQ(got->entries[i].x, layout.entries[i].x) << layout.entries[i].kind;
            EXPECT_EQ(got->entries[i].y, layout.entries[i].y) << layout.entries[i].kind;
        }
    }
}

TEST(DemoPack, RecitationsLastExactlyTheirSeconds) {
    const content::Catalogue catalogue;
    for (int n : {1, 2, 12, 24, 29, 42}) {
        const content::HadithRecord& r = *catalogue.find(n);
        const WavInfo full = read_wav(pack_dir + "/sounds/" + std::to_string(n) + ".wav");
        // An unreadable file gives 0 samples at rate 0, and the next comparison would then pass as
        // 0 equal to 0.
        ASSERT_GT(full.rate, 0) << n;
        EXPECT_EQ(full.samples, static_cast<long>(r.seconds) * full.rate) << "hadith " << n;
        // The segments together make up the recitation.
        long segments = 0;
        // A segment that cannot be read adds 0, so the sum falls short and the test fails.
        for (int k = 1; k <= r.segments; ++k) segments += read_wav(pack_dir + "/sounds/" + std::to_string(n * 100 + k) + ".wav").samples;
        EXPECT_EQ(segments, full.samples) << "hadith " << n;
    }
}

// Gives the first entry of that kind, or null when the screen or the kind is not there. The
// pointer leads into `d`, so it is valid only while `d` lives and its layouts are unchanged.
const scene::LayoutEntry* entry(const tools::DemoPack& d, const std::string& screen, const std::string& kind) {
    auto it = d.layouts.find(screen);
    if (it == d.layouts.end()) return nullptr;
    for (const scene::LayoutEntry& e : it->second.entries) {
        if (e.kind == kind) return &e;
    }
    return nullptr;
}

// The pictures fit the places the screens give them: the tour's captions end
// above the bar, and the intro and contact screens have a Menu button clear of
// their other pictures.
TEST(DemoPack, ScreensFitTheirPictures) {
    const content::Catalogue catalogue;
    const tools::DemoPack d = tools::describe_demo_pack(catalogue);
    const scene::LayoutEntry* play = entry(d, "reader", "btn_play_all");
    const scene::LayoutEntry* bar = entry(d, "reader", "base");
    ASSERT_TRUE(play && bar);
    // A caption's top lies one pointer height above the play button, and its own height is added
    // to find its bottom. With the button at y 1000 and a pointer 40 high, captions would start at
    // 960, and the loop caption at 966.
    const int hp = d.images.at("tool_tip_pointer").h;
    // The loop caption stands 6 px lower than the others.
    EXPECT_LE(play->y - (hp - 6) + d.images.at("tool_tip_loop").h, bar->y);
    for (const char* c : {"tool_tip_play", "tool_tip_previous", "tool_tip_next", "tool_tip_stop", "tool_tip_pause"})
        EXPECT_LE(play->y - hp + d.images.at(c).h, bar->y) << c;

    const platform::Size menu = d.images.at("btn_menu");
    for (const char* screen : {"intro", "contact"}) {
        const scene::LayoutEntry* m = entry(d, screen, "btn_menu");
        ASSERT_NE(m, nullptr) << screen;
        EXPECT_GE(m->x, 0) << screen;
        EXPECT_LE(m->x + menu.w, 720) << screen;
        EXPECT_LE(m->y + menu.h, 1280) << screen;
        for (const scene::LayoutEntry& e : d.layouts.at(screen).entries) {
            // The button itself is skipped, as are the bar and intro_pg1, which it may lie on.
            if (e.kind == "btn_menu" || e.kind == "base" || e.kind == "intro_pg1") continue;
            const platform::Size s = d.images.at(e.kind);
            // Two rectangles are apart when one ends where the other begins, or earlier, along
            // either axis. Edges that touch count as apart: a picture from x 0 that is 100 wide is
            // clear of one at x 100.
            const bool apart = m->x + menu.w <= e.x || e.x + s.w <= m->x || m->y + menu.h <= e.y || e.y + s.h <= m->y;
            EXPECT_TRUE(apart) << screen << ": btn_menu over " << e.kind;
        }
    }
    const scene::LayoutEntry* intro_bar = entry(d, "intro", "base");
    ASSERT_NE(intro_bar, nullptr);
    // The loop above has already asserted that the intro screen has a btn_menu, so the pointer is
    // not null here.
    EXPECT_GE(entry(d, "intro", "btn_menu")->y, intro_bar->y);

}

}  // namespace
