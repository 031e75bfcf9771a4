// Plays the scenario scripts of this folder on the real binary, headless, and
// checks their shots (state, elements and pictures) and the recorded sound.
// Set HADITH_SCENARIO_SHOTS=DIR to keep each scenario's shots in DIR/<name>.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/keyboard_focus.h"
#include "e2e/run_binary.h"
#include "e2e/scenarios/shot.h"
#include "platform/sdl/sdl_picture.h"

#ifndef HADITH_READER_BIN
#define HADITH_READER_BIN ""
#endif

namespace {

using scenarios::Shot;
using scenarios::ShotElement;

constexpr int screen_w = 720;
constexpr int screen_h = 1280;
constexpr int fps = 60;

std::string demo_content() {
    const char* chosen = std::getenv("HADITH_E2E_CONTENT");
    return chosen && *chosen ? chosen : HADITH_DEMO_CONTENT;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string tour_done_settings = "[settings]\nloop = 0\ntool_tip = 0\n";

// A rectangle in screen pixels, right and bottom edges excluded.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
};

Box intersect(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Where two pictures of the same size differ by more than a little, within `area`.
Box changed_area(const platform::sdl::Picture& a, const platform::sdl::Picture& b, const Box& area) {
    Box out{area.x1, area.y1, area.x0, area.y0};
    for (int y = area.y0; y < area.y1; ++y) {
        for (int x = area.x0; x < area.x1; ++x) {
            const platform::Color p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) <= 12) continue;
            out.x0 = std::min(out.x0, x);
            out.y0 = std::min(out.y0, y);
            out.x1 = std::max(out.x1, x + 1);
            out.y1 = std::max(out.y1, y + 1);
        }
    }
    return out;
}

// The part of an overlay image that is not transparent, in its own pixels.
Box opaque_area(const platform::sdl::Picture& p) {
    Box out{p.width, p.height, 0, 0};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3] < 8) continue;
            out.x0 = std::min(out.x0, x);
            out.y0 = std::min(out.y0, y);
            out.x1 = std::max(out.x1, x + 1);
            out.y1 = std::max(out.y1, y + 1);
        }
    }
    return out;
}

int luminance(platform::Color c) { return (c.r * 3 + c.g * 6 + c.b) / 10; }

bool near(platform::Color c, int r, int g, int b) {
    return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
}

// The disk audio driver's output: 16-bit signed stereo at 44100 Hz, cut in
// 50 ms windows, each given by its RMS level.
std::vector<double> audio_levels(const std::string& path) {
    const std::string raw = slurp(path);
    constexpr std::size_t window = 44100 / 20 * 2;  // samples of both channels
    std::vector<double> out;
    const std::size_t samples = raw.size() / 2;
    for (std::size_t start = 0; start + window <= samples; start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                                     (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8));
            sum += static_cast<double>(v) * v;
        }
        out.push_back(std::sqrt(sum / window));
    }
    return out;
}

constexpr double silent_level = 300;  // of 32768: nothing audible
constexpr double loud_level = 2000;   // a note of the recitation

class Scenario : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(HADITH_READER_BIN).empty()) GTEST_SKIP() << "hadith-reader is not built";
        std::error_code ec;
        if (!std::filesystem::exists(demo_content() + "/layouts/menu.layout", ec)) {
            GTEST_SKIP() << "no demo pack at " << demo_content();
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "hadith-scenario-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        shots_ = dir_ + "/shots";
        const char* keep = std::getenv("HADITH_SCENARIO_SHOTS");
        if (keep && *keep) {
            shots_ = std::string(keep) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::filesystem::remove_all(shots_, ec);
        }
        std::filesystem::create_directories(shots_);
        std::filesystem::create_directories(dir_ + "/data");
    }

    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

    // Plays the script NAME.script of this folder; `settings`, when not empty,
    // is the data.ini the run starts with.
    void play(const std::string& name, const std::string& settings) {
        if (!settings.empty()) std::ofstream(dir_ + "/data/data.ini") << settings;
        const std::string script = std::string(HADITH_SCENARIOS) + "/" + name + ".script";
        const e2e::RunResult r = e2e::run_program(
            HADITH_READER_BIN,
            {"--content", demo_content(), "--data-dir", dir_ + "/data", "--script", script, "--shots", shots_},
            {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", audio_path()}},
            dir_, 120);
        ASSERT_EQ(r.exit_code, 0) << name << ": " << r.err;
        expect_every_picture_drawn();
    }

    // Every shot's PNG is a whole screen with something on it.
    void expect_every_picture_drawn() {
        int pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(shots_)) {
            if (entry.path().extension() != ".png") continue;
            ++pictures;
            const scenarios::PictureSummary s = scenarios::summarise_picture(entry.path().string());
            const std::string name = entry.path().stem().string();
            ASSERT_TRUE(s.read) << name;
            EXPECT_EQ(s.width, screen_w) << name;
            EXPECT_EQ(s.height, screen_h) << name;
            EXPECT_GT(s.varied, 0.05) << name << " is nearly one colour";
            EXPECT_GT(s.colours, 16) << name << " holds almost no detail";
        }
        EXPECT_GT(pictures, 0);
    }

    const Shot& shot(const std::string& name) {
        auto it = shots_read_.find(name);
        if (it == shots_read_.end()) {
            std::string error;
            it = shots_read_.emplace(name, scenarios::read_shot(shots_ + "/" + name + ".json", error)).first;
            EXPECT_TRUE(it->second.read) << error;
        }
        return it->second;
    }

    platform::sdl::Picture picture(const std::string& name) {
        platform::sdl::Picture p;
        EXPECT_TRUE(platform::sdl::load_picture(shots_ + "/" + name + ".png", p)) << name;
        return p;
    }

    // x, y of the first active element of the kind; fails the test when absent.
    static const ShotElement& element(const Shot& s, const std::string& kind) {
        static const ShotElement none{"(none)", -99999, -99999};
        const ShotElement* e = s.active(kind);
        EXPECT_NE(e, nullptr) << "no active " << kind << " on " << s.screen << " at frame " << s.frame;
        return e ? *e : none;
    }

    // The first part's y when the end of the page rests on the bottom bar.
    static constexpr double at_end = 1e9;

    // Hadith 24 shown, its two Arabic parts moving as one: the first at `y`
    // (or at_end), the second below it, both at x = 0.
    static void expect_h24_page_at(const Shot& s, double y) {
        EXPECT_EQ(s.value("hadith"), 24);
        const ShotElement& pg1 = element(s, "hadith24_pg1_ar");
        const ShotElement& pg2 = element(s, "hadith24_pg2_ar");
        EXPECT_EQ(pg1.y, y == at_end ? element(s, "base").y - pg1.height - pg2.height : y);
        EXPECT_EQ(pg1.x, 0);
        EXPECT_EQ(pg2.y, pg1.y + pg1.height);
        EXPECT_EQ(pg2.x, 0);
    }

    std::string audio_path() const { return dir_ + "/audio.raw"; }
    std::string settings_text() const { return slurp(dir_ + "/data/data.ini"); }

    std::string dir_;
    std::string shots_;
    std::map<std::string, Shot> shots_read_;
};

// The controls of the bar that make a configuration, by whether each is active.
struct BarState {
    bool play, pause, stop, loop_control;
};

void expect_bar(const Shot& s, const BarState& want, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(s.count("btn_play_all") == 1, want.play);
    EXPECT_EQ(s.count("pause") == 1, want.pause);
    EXPECT_EQ(s.count("stop") == 1, want.stop);
    const int loops = s.count("btn_loop") + s.count("btn_loop_faded");
    EXPECT_EQ(loops, want.loop_control ? 1 : 0);
    if (want.loop_control) {
        EXPECT_EQ(s.count(s.value("loop") == 1 ? "btn_loop" : "btn_loop_faded"), 1);
    }
}

constexpr BarState idle{true, false, false, true};
constexpr BarState sounding{false, true, true, false};

// Active page parts of hadith pages, Arabic or English.
int page_parts(const Shot& s) {
    int n = 0;
    for (const ShotElement* e : s.with_prefix("hadith")) n += std::regex_match(e->kind, std::regex("hadith\\d\\d_.*"));
    return n;
}

// The shown Arabic first part, the only active element named like hadithNN_ar
// or hadithNN_pg1_ar.
const ShotElement* first_page(const Shot& s) {
    for (const ShotElement* e : s.with_prefix("hadith")) {
        if (std::regex_match(e->kind, std::regex("hadith\\d\\d(_pg1)?_ar"))) return e;
    }
    return nullptr;
}

TEST_F(Scenario, ListBannerFollowsTheFingerThenPagesSlideSwipeAndScroll) {
    play("list_swipe_scroll", tour_done_settings);

    // Sliding over buttons 5, 6, 7: the bar jumps onto each and the banner names it.
    const struct {
        const char* shot;
        int hadith;
    } finger[] = {{"a02_on5", 5}, {"a03_on6", 6}, {"a04_on7", 7}};
    std::vector<platform::sdl::Picture> banners;
    for (const auto& f : finger) {
        SCOPED_TRACE(f.shot);
        const Shot& s = shot(f.shot);
        char button[16];
        std::snprintf(button, sizeof button, "btn_hadith%02d", f.hadith);
        const ShotElement& b = element(s, button);
        const ShotElement& bar = element(s, "highlight");
        EXPECT_EQ(s.value("btn_pressed"), f.hadith);
        EXPECT_EQ(bar.x, b.x);
        EXPECT_EQ(bar.y, b.y);
        EXPECT_EQ(s.value("hadith"), 0);
        // The band lies 200 to 300 px below the finger (the button's middle),
        // in its brown, with white title text from x = 10.
        const platform::sdl::Picture p = picture(f.shot);
        const int t = static_cast<int>(b.y + b.height / 2.0);
        EXPECT_TRUE(near(p.at(screen_w - 5, t + 250), 128, 84, 65)) << "no banner band at y " << t + 250;
        EXPECT_FALSE(near(p.at(screen_w - 5, t + 190), 128, 84, 65)) << "the band starts above t + 200";
        int white = 0;
        for (int y = t + 205; y < t + 260; ++y) {
            for (int x = 10; x < 400; ++x) white += luminance(p.at(x, y)) > 230;
        }
        EXPECT_GT(white, 200) << "no title text in the banner";
        banners.push_back(p);
    }
    // Titles 6 and 7 differ, so the text changes as the finger moves.
    ASSERT_EQ(banners.size(), 3u);
    const Box band6{10, 416 + 30 + 205, 500, 416 + 30 + 260};
    const Box band7{10, 480 + 30 + 205, 500, 480 + 30 + 260};
    int differing = 0;
    for (int y = 0; y < band6.y1 - band6.y0; ++y) {
        for (int x = band6.x0; x < band6.x1; ++x) {
            const bool white6 = luminance(banners[1].at(x, band6.y0 + y)) > 230;
            const bool white7 = luminance(banners[2].at(x, band7.y0 + y)) > 230;
            differing += white6 != white7;
        }
    }
    EXPECT_GT(differing, 100) << "banner 6 and banner 7 show the same text";

    // The release on 7 opens it: the page slides in at 80 px a frame, drawn at
    // multiples of 80, and stops at 0 with the stopper gone.
    double last_x = screen_w;
    for (int n = 0; n <= 9; ++n) {
        char name_text[32];
        std::snprintf(name_text, sizeof name_text, "a%02d_slide%d", 5 + n, n);
        const std::string name = name_text;
        SCOPED_TRACE(name);
        const Shot& s = shot(name);
        const ShotElement& page = element(s, "hadith07_ar");
        EXPECT_EQ(s.value("hadith"), 7);
        EXPECT_EQ(s.value("btn_pressed"), 0) << "the banner stays after the release";
        EXPECT_EQ(static_cast<int>(page.x) % 80, 0);
        EXPECT_EQ(page.x, std::max(0, 640 - 80 * n));
        EXPECT_LE(page.x, last_x);
        last_x = page.x;
        EXPECT_EQ(page.y, 0);
        EXPECT_EQ(s.count("stopper"), n <= 8 ? 1 : 0);
        EXPECT_EQ(s.with_prefix("btn_hadith").size(), 0u) << "the list is still there";
        expect_bar(s, idle, "opening");
        // The picture agrees: dark left of the page's edge, the light page right of it.
        const platform::sdl::Picture p = picture(name);
        const int edge = static_cast<int>(page.x);
        if (edge >= 10) {
            EXPECT_LT(luminance(p.at(edge - 6, 500)), 90) << "left of the page at " << edge;
        }
        EXPECT_GT(luminance(p.at(std::min(edge + 20, screen_w - 1), 500)), 180) << "on the page at " << edge;
    }
    const Shot& opened = shot("a15_opened");
    EXPECT_EQ(opened.count("swipe_controller"), 1);
    EXPECT_EQ(opened.count("tool_tip_pointer"), 0) << "the tour is done";
    EXPECT_EQ(element(opened, "eng_trans").x, 200);

    // 150 px is no swipe.
    EXPECT_EQ(shot("a16_short_swipe").value("hadith"), 7);
    EXPECT_EQ(element(shot("a16_short_swipe"), "hadith07_ar").x, 0);

    // Left swipes bring 8 then 9 in from the right; right swipes bring 8 then 7 in from the left.
    const struct {
        const char* shot;
        int hadith;
        double x;
    } swipes[] = {{"a17_swipe8_0", 8, 640},      {"a18_swipe8_4", 8, 320},      {"a19_at8", 8, 0},
                  {"a20_at9", 9, 0},             {"a21_swipe_back8_0", 8, -640}, {"a22_swipe_back8_4", 8, -320},
                  {"a23_back_at8", 8, 0},        {"a24_back_at7", 7, 0}};
    for (const auto& sw : swipes) {
        SCOPED_TRACE(sw.shot);
        const Shot& s = shot(sw.shot);
        EXPECT_EQ(s.value("hadith"), sw.hadith);
        EXPECT_EQ(s.value("playing"), sw.hadith * 100);
        const ShotElement* page = first_page(s);
        ASSERT_NE(page, nullptr);
        char kind[16];
        std::snprintf(kind, sizeof kind, "hadith%02d_ar", sw.hadith);
        EXPECT_EQ(page->kind, kind);
        EXPECT_EQ(page->x, sw.x);
        // The outgoing page is gone at once: one page on the screen.
        EXPECT_EQ(page_parts(s), 1);
        EXPECT_EQ(s.count("stopper"), sw.x == 0 ? 0 : 1);
        EXPECT_EQ(s.count("swipe_controller"), 1);
        expect_bar(s, idle, "after a swipe");
    }

    // Back to the list: the list returns with the greyed stepping placeholders.
    const Shot& list = shot("a25_list_again");
    EXPECT_EQ(list.value("hadith"), 0);
    EXPECT_EQ(list.with_prefix("btn_hadith").size(), 42u);
    EXPECT_EQ(list.count("swipe_controller"), 0);
    EXPECT_EQ(list.count("stopper"), 1);
    expect_bar(list, {false, false, false, false}, "list");

    // Hadith 24 scrolls: its two parts move as one and rest within their limits.
    const struct {
        const char* shot;
        double y;
    } scroll[] = {{"a26_h24", 0},
                  {"a27_h24_drag", -500},
                  {"a28_h24_rest", -500},
                  {"a29_h24_overdrag", -1900},
                  {"a30_h24_end", at_end},
                  {"a31_h24_top", 0}};
    for (const auto& sc : scroll) {
        SCOPED_TRACE(sc.shot);
        expect_h24_page_at(shot(sc.shot), sc.y);
    }
    // At the end the lower part's bottom edge meets the bar, in the picture too.
    const Shot& end = shot("a30_h24_end");
    const ShotElement& pg2 = element(end, "hadith24_pg2_ar");
    EXPECT_EQ(pg2.y + pg2.height, element(end, "base").y);
}

TEST_F(Scenario, PlayAndStepThroughSegmentsWithTheirOverlaysAndSound) {
    play("segments", tour_done_settings);

    const Shot& idle_shot = shot("b01_idle");
    EXPECT_EQ(idle_shot.value("hadith"), 5);
    expect_bar(idle_shot, idle, "b01_idle");
    EXPECT_FALSE(idle_shot.sound_playing);

    const Shot& playing = shot("b02_playing");
    expect_bar(playing, sounding, "b02_playing");
    EXPECT_EQ(playing.value("audio_playing"), 1);
    EXPECT_TRUE(playing.sound_playing);
    EXPECT_EQ(playing.sound_id, 5);
    EXPECT_FALSE(playing.sound_looping);
    // Counting down from (37 + 1) s while it sounds: the press, the release
    // and 100 frames have passed.
    EXPECT_EQ(playing.value("timer"), 38 * fps - 102);

    const platform::sdl::Picture before = picture("b01_idle");
    const Box page_area{0, 0, screen_w, 1050};
    std::vector<Box> blocks;
    const struct {
        const char* shot;
        int segment;
    } steps[] = {{"b03_seg1", 501}, {"b04_seg2", 502}, {"b05_seg3", 503}, {"b06_seg2_again", 502}};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.shot);
        const Shot& s = shot(st.shot);
        EXPECT_EQ(s.value("playing"), st.segment);
        expect_bar(s, sounding, st.shot);
        EXPECT_EQ(s.value("paused"), 0);
        EXPECT_EQ(s.value("audio_playing"), 1);
        EXPECT_LE(s.value("timer"), -101) << "a looping segment must not count to the end";
        // Its sound loops, and exactly its overlay lies over the page at (0, 0).
        EXPECT_TRUE(s.sound_playing);
        EXPECT_EQ(s.sound_id, st.segment);
        EXPECT_TRUE(s.sound_looping);
        const std::vector<const ShotElement*> overlays = s.with_prefix("highlight5");
        ASSERT_EQ(overlays.size(), 1u);
        EXPECT_EQ(overlays[0]->kind, "highlight" + std::to_string(st.segment));
        EXPECT_EQ(overlays[0]->x, 0);
        EXPECT_EQ(overlays[0]->y, 0);
        // The picture changed exactly where the overlay image marks its block.
        platform::sdl::Picture overlay;
        ASSERT_TRUE(platform::sdl::load_picture(
            demo_content() + "/images/highlight" + std::to_string(st.segment) + ".png", overlay));
        const Box block = opaque_area(overlay);
        const Box changed = changed_area(before, picture(st.shot), page_area);
        ASSERT_FALSE(changed.empty()) << "the overlay is not drawn";
        const long common = intersect(block, changed).area();
        EXPECT_GT(common, block.area() * 9 / 10) << "overlay drawn away from its block";
        EXPECT_GT(common, changed.area() * 9 / 10) << "the page changed outside the block";
        blocks.push_back(block);
    }
    // Segments 1, 2, 3 mark blocks one below the other; 2 again marks the same as before.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_LE(blocks[0].y1, blocks[1].y0 + 2);
    EXPECT_LE(blocks[1].y1, blocks[2].y0 + 2);
    EXPECT_EQ(blocks[3].y0, blocks[1].y0);

    const Shot& stopped = shot("b07_stopped");
    expect_bar(stopped, idle, "b07_stopped");
    EXPECT_EQ(stopped.with_prefix("highlight5").size(), 0u);
    EXPECT_EQ(stopped.value("playing"), 502) << "stop keeps the segment position";
    EXPECT_EQ(stopped.value("timer"), 38 * fps);
    EXPECT_FALSE(stopped.sound_playing);

    // The sound device heard silence before play, sound from play to stop
    // (rests between notes are short), and silence again after stop.
    const std::vector<double> levels = audio_levels(audio_path());
    ASSERT_GT(levels.size(), 10u) << "under half a second of audio";
    EXPECT_LT(levels.front(), silent_level) << "sound before play";
    std::size_t first = levels.size(), last = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] < loud_level) continue;
        first = std::min(first, i);
        last = i;
    }
    ASSERT_LT(first, levels.size()) << "nothing audible was played";
    int loud = 0;
    for (std::size_t i = first; i <= last; ++i) loud += levels[i] > silent_level;
    EXPECT_GT(loud * 10, static_cast<int>(last - first + 1) * 7) << "long silences while sounding";
    EXPECT_GE(levels.size() - 1 - last, 2u) << "still sounding after stop";
    for (std::size_t i = last + 2; i < levels.size(); ++i) EXPECT_LT(levels[i], silent_level) << "window " << i;
}

TEST_F(Scenario, OneShotRecitationReturnsTheBarToIdleWhenItsCountdownEnds) {
    play("one_shot", tour_done_settings);
    const int length = (22 + 1) * fps;

    const Shot& before = shot("b10_idle");
    EXPECT_EQ(before.value("hadith"), 12);
    EXPECT_EQ(before.value("hadith_length"), length);
    EXPECT_EQ(before.value("timer"), length);
    expect_bar(before, idle, "b10_idle");

    // The press frame counts as the first sounding frame.
    const Shot& started = shot("b11_started");
    expect_bar(started, sounding, "b11_started");
    EXPECT_EQ(started.sound_id, 12);
    EXPECT_FALSE(started.sound_looping);
    EXPECT_EQ(started.value("timer"), length - 1);

    const Shot& last = shot("b12_last_sounding_frame");
    expect_bar(last, sounding, "b12_last_sounding_frame");
    EXPECT_EQ(last.value("timer"), 1);
    EXPECT_EQ(last.value("audio_playing"), 1);

    // hadith_length frames after the press: Idle, the countdown loaded again.
    const Shot& done = shot("b13_back_to_idle");
    EXPECT_EQ(done.frame - started.frame, length - 1);
    expect_bar(done, idle, "b13_back_to_idle");
    EXPECT_EQ(done.value("timer"), length);
    EXPECT_EQ(done.value("audio_playing"), 0);
    EXPECT_EQ(done.value("paused"), 0);
    EXPECT_EQ(done.count("btn_loop_faded"), 1);

    // The run is unpaced, so in real time the recitation is still going: what
    // the device heard from the first note on is mostly sound.
    const std::vector<double> levels = audio_levels(audio_path());
    std::size_t first = levels.size();
    for (std::size_t i = 0; i < levels.size() && first == levels.size(); ++i) {
        if (levels[i] >= loud_level) first = i;
    }
    ASSERT_LT(first, levels.size()) << "nothing audible was played";
    int loud = 0;
    for (std::size_t i = first; i < levels.size(); ++i) loud += levels[i] > silent_level;
    EXPECT_GT(loud * 10, static_cast<int>(levels.size() - first) * 6);
}

TEST_F(Scenario, FirstUseTourFavouriteIntroAndContact) {
    play("first_use", "");

    // The tour starts 22 frames after the release that opened hadith 3.
    const Shot& before = shot("c01_before_tour");
    EXPECT_EQ(before.value("tool_tip"), 1);
    EXPECT_EQ(before.count("swipe_controller"), 0);
    EXPECT_EQ(before.count("tool_tip_pointer"), 0);
    EXPECT_EQ(before.count("eng_trans_decoy"), 1);
    EXPECT_EQ(before.count("eng_trans"), 0);
    const Shot& starts = shot("c02_tour_starts");
    EXPECT_EQ(starts.count("swipe_controller"), 1);
    const ShotElement& pointer0 = element(starts, "tool_tip_pointer");
    const ShotElement& play = element(starts, "btn_play_all");
    EXPECT_EQ(pointer0.x, play.x - play.width / 2.0);
    EXPECT_EQ(pointer0.y, play.y);
    EXPECT_LT(pointer0.opacity, 0.05);
    EXPECT_EQ(element(starts, "tool_tip_loop").x, screen_w / 2);

    // Each step: its caption, and the pointer resting on the middle of its control.
    const struct {
        const char* shot;
        const char* caption;
        const char* control;  // empty: the loop control left of play
    } steps[] = {{"c03_step1_loop", "tool_tip_loop", ""},
                 {"c04_step2_play", "tool_tip_play", "btn_play_all"},
                 {"c05_step3_previous", "tool_tip_previous", "btn_play_previous"},
                 {"c06_step4_next", "tool_tip_next", "btn_play_next"},
                 {"c07_step5_stop", "tool_tip_stop", "stop_faded"},
                 {"c08_step6_pause", "tool_tip_pause", "pause_faded"}};
    const char* captions[] = {"tool_tip_loop", "tool_tip_play", "tool_tip_previous",
                              "tool_tip_next", "tool_tip_stop", "tool_tip_pause"};
    for (const auto& st : steps) {
        SCOPED_TRACE(st.shot);
        const Shot& s = shot(st.shot);
        for (const char* c : captions) EXPECT_EQ(s.count(c), std::string(c) == st.caption ? 1 : 0) << c;
        const ShotElement& pointer = element(s, "tool_tip_pointer");
        EXPECT_EQ(pointer.opacity, 1);
        double middle = 0, top = 0;
        if (*st.control) {
            // Stop and pause are inactive here; their placeholders stand in their place.
            const ShotElement* c = nullptr;
            for (const ShotElement& e : s.elements) {
                if (e.kind == st.control) c = &e;
            }
            ASSERT_NE(c, nullptr);
            middle = c->x + c->width / 2.0;
            top = c->y;
        } else {
            const ShotElement& loop = element(s, "btn_loop_faded");
            middle = loop.x + loop.width / 2.0;
            top = loop.y;
        }
        EXPECT_EQ(pointer.x, middle);
        EXPECT_EQ(pointer.y, top);
        const ShotElement& caption = element(s, st.caption);
        EXPECT_EQ(caption.x, screen_w / 2);
        // Captions stand above the control they explain and inside the screen.
        EXPECT_LE(caption.y + caption.height, top);
        EXPECT_LE(caption.x + caption.width, screen_w);
        EXPECT_EQ(s.value("tool_tip"), 1);
    }
    const Shot& leaving = shot("c09_leaving");
    EXPECT_GT(element(leaving, "tool_tip_pause").x, screen_w / 2);
    EXPECT_EQ(leaving.value("tool_tip"), 1) << "the tour ends only when the caption has left";

    const Shot& done = shot("c10_tour_done");
    EXPECT_EQ(done.value("tool_tip"), 0);
    EXPECT_EQ(done.count("tool_tip_pointer") + done.count("tool_tip_pause"), 0);
    EXPECT_EQ(done.count("eng_trans_decoy"), 0);
    EXPECT_EQ(done.count("eng_trans"), 1);

    // Marking hadith 3.
    const Shot& marked = shot("c11_marked");
    EXPECT_EQ(marked.value("fav3"), 1);
    EXPECT_EQ(marked.count("btn_favourite_1"), 1);
    EXPECT_EQ(marked.count("btn_favourite"), 0);

    const Shot& menu = shot("c12_menu");
    EXPECT_EQ(menu.screen, "menu");
    EXPECT_EQ(menu.value("hadith"), 0);
    for (const char* b : {"btn_start", "btn_favourites", "btn_intro", "btn_contact", "btn_quit"}) {
        EXPECT_EQ(menu.count(b), 1) << b;
    }

    // The favourites screen lists hadith 3 alone, at the grid's first place.
    const Shot& favs = shot("c13_favourites");
    EXPECT_EQ(favs.screen, "menu");
    EXPECT_EQ(favs.count("favourites"), 1);
    for (const char* b : {"btn_start", "btn_favourites", "btn_intro", "btn_contact"}) EXPECT_EQ(favs.count(b), 0) << b;
    const std::vector<const ShotElement*> listed = favs.with_prefix("btn_hadith");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->kind, "btn_hadith03");
    EXPECT_EQ(listed[0]->x, 24);
    EXPECT_EQ(listed[0]->y, 96);
    const ShotElement& menu_button = element(favs, "btn_menu");
    EXPECT_EQ(menu_button.y + menu_button.height, screen_h - 24);
    EXPECT_EQ(menu_button.x + menu_button.width / 2.0, screen_w / 2);

    const Shot& pressed = shot("c14_favourite_pressed");
    EXPECT_EQ(pressed.value("btn_pressed"), 3);
    EXPECT_TRUE(near(picture("c14_favourite_pressed").at(screen_w - 5, 96 + 30 + 250), 128, 84, 65));

    // Two frames of hand-over, then hadith 3 slides in with its mark shown.
    const Shot& handover = shot("c15_handover");
    EXPECT_EQ(handover.screen, "reader");
    EXPECT_EQ(handover.value("favourite_selected"), 1);
    EXPECT_EQ(handover.value("selected_btn_temp"), 3);
    const Shot& opened = shot("c16_favourite_opened");
    EXPECT_EQ(opened.value("hadith"), 3);
    EXPECT_EQ(element(opened, "hadith03_ar").x, 0);
    EXPECT_EQ(opened.count("btn_favourite_1"), 1);
    EXPECT_EQ(opened.count("swipe_controller"), 1);
    EXPECT_EQ(opened.with_prefix("btn_hadith").size(), 0u);
    EXPECT_EQ(opened.count("tool_tip_pointer"), 0) << "the finished tour starts again";
    expect_bar(opened, idle, "c16_favourite_opened");

    // The intro follows the finger and rests on its limits.
    const struct {
        const char* shot;
        double y;
    } intro[] = {{"c17_intro", 0}, {"c18_intro_drag", -400}, {"c19_intro_rest", -400}, {"c20_intro_end", -1}};
    for (const auto& in : intro) {
        SCOPED_TRACE(in.shot);
        const Shot& s = shot(in.shot);
        EXPECT_EQ(s.screen, "intro");
        const ShotElement& pg1 = element(s, "intro_pg1");
        const ShotElement& pg2 = element(s, "intro_pg2");
        const double y = in.y == -1 ? element(s, "base").y - pg1.height - pg2.height : in.y;
        EXPECT_EQ(pg1.y, y);
        EXPECT_EQ(pg2.y, pg1.y + pg1.height);
    }

    // The contact icon asks the system to open the maker's page; the app stays.
    const Shot& contact = shot("c21_contact");
    EXPECT_EQ(contact.screen, "contact");
    EXPECT_TRUE(contact.opened_urls.empty());
    const Shot& asked = shot("c22_contact_opened");
    EXPECT_EQ(asked.screen, "contact");
    ASSERT_EQ(asked.opened_urls.size(), 1u);
    EXPECT_EQ(asked.opened_urls[0].rfind("https://", 0), 0u) << asked.opened_urls[0];
    EXPECT_EQ(shot("c23_menu_again").screen, "menu");

    // The file holds the finished tour and the one favourite, all 42 keys written.
    const std::string ini = settings_text();
    EXPECT_TRUE(std::regex_search(ini, std::regex("tool_tip *= *0"))) << ini;
    EXPECT_TRUE(std::regex_search(ini, std::regex("\\bfav3 *= *1"))) << ini;
    std::size_t keys = 0;
    const std::regex fav_key("\\bfav(\\d+) *= *(\\d+)");
    for (auto it = std::sregex_iterator(ini.begin(), ini.end(), fav_key); it != std::sregex_iterator(); ++it) {
        ++keys;
        if ((*it)[1] != "3") {
            EXPECT_EQ((*it)[2], "0") << (*it)[0];
        }
    }
    EXPECT_EQ(keys, 42u);
}

TEST_F(Scenario, OverlayFollowsTheScrolledPagePauseResumesAndEnglishReplacesArabic) {
    play("overlay_pause_english", tour_done_settings);

    // Segment 2401's overlay moves with the first part of hadith 24.
    for (const char* name : {"d01_seg2401", "d02_seg2401_drag", "d03_paused", "d04_resumed"}) {
        SCOPED_TRACE(name);
        const Shot& s = shot(name);
        EXPECT_EQ(s.value("playing"), 2401);
        EXPECT_EQ(element(s, "highlight2401").y, element(s, "hadith24_pg1_ar").y);
        EXPECT_EQ(s.sound_id, 2401);
    }
    EXPECT_EQ(element(shot("d02_seg2401_drag"), "hadith24_pg1_ar").y, -300);

    // Pause keeps the segment, its overlay and the stop control; play resumes it.
    const Shot& paused = shot("d03_paused");
    expect_bar(paused, {true, false, true, false}, "d03_paused");
    EXPECT_EQ(paused.value("paused"), 1);
    EXPECT_EQ(paused.value("audio_playing"), 0);
    EXPECT_TRUE(paused.sound_paused);
    const Shot& resumed = shot("d04_resumed");
    expect_bar(resumed, sounding, "d04_resumed");
    EXPECT_EQ(resumed.value("audio_playing"), 1);
    EXPECT_FALSE(resumed.sound_paused);
    EXPECT_TRUE(resumed.sound_looping);

    // English: the sound stops, the overlay goes, the player is put away, and
    // the loop control comes back.
    const Shot& english = shot("d05_english24");
    EXPECT_FALSE(english.sound_playing);
    EXPECT_EQ(english.with_prefix("highlight24").size(), 0u);
    EXPECT_EQ(english.count("arabic_trans"), 1);
    for (const char* c : {"btn_play_all", "btn_play_previous", "btn_play_next", "stop", "pause"}) {
        EXPECT_EQ(english.count(c), 0) << c;
    }
    EXPECT_EQ(english.count("btn_loop_faded"), 1);
    EXPECT_EQ(element(english, "hadith24_pg1_en").y, 0);
    EXPECT_EQ(page_parts(english), 2);
    const Shot& english_end = shot("d06_english24_end");
    const ShotElement& en1 = element(english_end, "hadith24_pg1_en");
    const ShotElement& en2 = element(english_end, "hadith24_pg2_en");
    EXPECT_EQ(en2.y, en1.y + en1.height);
    EXPECT_EQ(en2.y + en2.height, element(english_end, "base").y);

    // A swipe from the English page brings hadith 23's Arabic page, and Idle.
    const Shot& swiped = shot("d07_swiped_to_23");
    EXPECT_EQ(swiped.value("hadith"), 23);
    EXPECT_EQ(page_parts(swiped), 1);
    EXPECT_EQ(element(swiped, "hadith23_ar").x, 0);
    EXPECT_EQ(swiped.count("eng_trans"), 1);
    expect_bar(swiped, idle, "d07_swiped_to_23");

    // Hadith 2's English page: three parts stacked, its end on the bar.
    const Shot& en2_start = shot("d08_english2");
    EXPECT_EQ(page_parts(en2_start), 3);
    const Shot& en2_end = shot("d09_english2_end");
    const ShotElement& p1 = element(en2_end, "hadith02_pg1_en");
    const ShotElement& p2 = element(en2_end, "hadith02_pg2_en");
    const ShotElement& p3 = element(en2_end, "hadith02_pg3_en");
    EXPECT_EQ(p2.y, p1.y + p1.height);
    EXPECT_EQ(p3.y, p2.y + p2.height);
    EXPECT_EQ(p3.y + p3.height, element(en2_end, "base").y);

    // Back to Arabic: both Arabic parts at the top, the English ones gone.
    const Shot& arabic = shot("d10_arabic2");
    EXPECT_EQ(element(arabic, "hadith02_pg1_ar").y, 0);
    EXPECT_EQ(element(arabic, "hadith02_pg2_ar").y, element(arabic, "hadith02_pg1_ar").height);
    EXPECT_EQ(page_parts(arabic), 2);
    EXPECT_EQ(arabic.count("eng_trans"), 1);
    expect_bar(arabic, idle, "d10_arabic2");
}

std::string all_favourites_settings() {
    std::string text = tour_done_settings + "[favourites]\n";
    for (int n = 1; n <= 42; ++n) text += "fav" + std::to_string(n) + " = 1\n";
    return text;
}

// Rows of the band that hold white title text, grouped into lines of text.
int text_lines_in_banner(const platform::sdl::Picture& p, int touch_y) {
    // A line ends after a few rows with no text: the gap between lines, not
    // the gap between a letter and its dot.
    int lines = 0, blank_rows = 99;
    for (int y = touch_y + 200; y < std::min(touch_y + 300, p.height); ++y) {
        int white = 0;
        for (int x = 10; x < screen_w; ++x) white += luminance(p.at(x, y)) > 230;
        if (white > 3) {
            if (blank_rows >= 4) ++lines;
            blank_rows = 0;
        } else {
            ++blank_rows;
        }
    }
    return lines;
}

TEST_F(Scenario, FullFavouritesGridAndTwoLineBanners) {
    play("favourites_full", all_favourites_settings());

    // Three columns of 14 in ascending order.
    const Shot& grid = shot("f01_all42");
    for (int n = 1; n <= 42; ++n) {
        char kind[16];
        std::snprintf(kind, sizeof kind, "btn_hadith%02d", n);
        const ShotElement& b = element(grid, kind);
        EXPECT_EQ(b.x, (n - 1) / 14 == 0 ? 24 : (n - 1) / 14 == 1 ? 248 : 472) << kind;
        EXPECT_EQ(b.y, 96 + 64 * ((n - 1) % 14)) << kind;
    }

    // Titles 10 and 33 show on two lines (33 in the small font).
    const struct {
        const char* shot;
        int hadith;
    } banners[] = {{"f02_banner10", 10}, {"f03_banner33", 33}};
    for (const auto& b : banners) {
        SCOPED_TRACE(b.shot);
        const Shot& s = shot(b.shot);
        EXPECT_EQ(s.value("btn_pressed"), b.hadith);
        char kind[16];
        std::snprintf(kind, sizeof kind, "btn_hadith%02d", b.hadith);
        const ShotElement& button = element(s, kind);
        const int t = static_cast<int>(button.y + button.height / 2.0);
        EXPECT_EQ(text_lines_in_banner(picture(b.shot), t), 2);
    }

    const Shot& opened = shot("f04_opened33");
    EXPECT_EQ(opened.screen, "reader");
    EXPECT_EQ(opened.value("hadith"), 33);
    EXPECT_EQ(opened.count("btn_favourite_1"), 1);
    EXPECT_EQ(element(opened, "hadith33_ar").x, 0);
}

// The Quit button stays on the favourites screen: it must lie clear of every
// grid place, or a lift on the 27th favourite would end the app.
TEST_F(Scenario, FavouritesGridIsClearOfTheMenusOwnElements) {
    play("favourite_under_quit", all_favourites_settings());
    const Shot& grid = shot("h01_favourites");
    for (const ShotElement* b : grid.with_prefix("btn_hadith")) {
        const Box button{static_cast<int>(b->x), static_cast<int>(b->y), static_cast<int>(b->x) + b->width,
                         static_cast<int>(b->y) + b->height};
        for (const ShotElement& e : grid.elements) {
            if (!e.active || !e.visible || e.kind.rfind("btn_hadith", 0) == 0 || e.kind == "highlight" ||
                e.kind == "favourites") {
                continue;
            }
            const Box other{static_cast<int>(e.x), static_cast<int>(e.y), static_cast<int>(e.x) + e.width,
                            static_cast<int>(e.y) + e.height};
            EXPECT_TRUE(intersect(button, other).empty()) << b->kind << " overlaps " << e.kind;
        }
    }
    const Shot& opened = shot("h02_opened27");
    EXPECT_EQ(opened.value("hadith"), 27);
}

TEST_F(Scenario, TheWheelScrollsAndTheKeysTurnPagesAndPlayAsFingersWould) {
    play("desktop_keys_wheel", tour_done_settings);

    const Shot& list = shot("d01_list");
    EXPECT_EQ(list.value("hadith"), 0);
    EXPECT_EQ(list.with_prefix("btn_hadith").size(), 42u) << "an arrow on the list left it";
    EXPECT_EQ(list.count("swipe_controller"), 0);

    // The wheel moves the two parts as one, 100 px a notch, and stops at the
    // limits a finger's release would put the page at.
    const struct {
        const char* shot;
        double y;
    } scroll[] = {{"d02_h24", 0},  {"d03_down3", -300}, {"d04_end", at_end}, {"d05_still_end", at_end},
                  {"d07_top", 0}};
    for (const auto& sc : scroll) {
        SCOPED_TRACE(sc.shot);
        expect_h24_page_at(shot(sc.shot), sc.y);
    }
    const Shot& end = shot("d04_end");
    EXPECT_EQ(element(shot("d06_up4"), "hadith24_pg1_ar").y, element(end, "hadith24_pg1_ar").y + 400);
    // Back at the top the screen is as it was before the first notch; at the end it is not.
    const Box all{0, 0, screen_w, screen_h};
    EXPECT_TRUE(changed_area(picture("d02_h24"), picture("d07_top"), all).empty());
    EXPECT_FALSE(changed_area(picture("d02_h24"), picture("d04_end"), all).empty());

    // Right and Page Down bring the next hadith, Left and Page Up the previous.
    EXPECT_EQ(shot("d08_h25").value("hadith"), 25);
    EXPECT_EQ(element(shot("d08_h25"), "hadith25_ar").x, 0);
    const Shot& again = shot("d09_h24_again");
    EXPECT_EQ(again.value("hadith"), 24);
    EXPECT_EQ(page_parts(again), 2);
    EXPECT_EQ(element(again, "hadith24_pg1_ar").y, 0) << "a page swiped onto does not jump";

    // Space: play, pause, resume, with the bar and the sound following.
    const Shot& playing = shot("d10_playing");
    expect_bar(playing, sounding, "d10_playing");
    EXPECT_TRUE(playing.sound_playing);
    EXPECT_EQ(playing.sound_id, 24);
    EXPECT_FALSE(playing.sound_paused);
    const Shot& paused = shot("d11_paused");
    EXPECT_EQ(paused.value("paused"), 1);
    EXPECT_EQ(paused.count("btn_play_all"), 1);
    EXPECT_EQ(paused.count("pause"), 0);
    EXPECT_TRUE(paused.sound_paused);
    const Shot& resumed = shot("d12_resumed");
    expect_bar(resumed, sounding, "d12_resumed");
    EXPECT_EQ(resumed.sound_id, 24);
    EXPECT_FALSE(resumed.sound_paused);
    EXPECT_EQ(resumed.value("audio_playing"), 1);

    // Nothing before the first hadith or after the last.
    for (const auto& [name, hadith] : {std::pair{"d13_at1", 1}, std::pair{"d14_at42", 42}}) {
        const Shot& s = shot(name);
        EXPECT_EQ(s.value("hadith"), hadith) << name;
        EXPECT_EQ(page_parts(s), 1) << name;
        EXPECT_EQ(first_page(s)->x, 0) << name;
        expect_bar(s, idle, name);
    }
}

// Whether the keyboard's focus ring is drawn around the element: the ring's
// colour at the middle of each of its four sides, just outside the element.
bool ring_around(const platform::sdl::Picture& p, const ShotElement& e) {
    const double out = app::focus_ring_gap + app::focus_ring_width / 2;
    const double cx = e.x + e.width / 2.0, cy = e.y + e.height / 2.0;
    const std::pair<double, double> sides[] = {
        {e.x - out, cy}, {e.x + e.width - 1 + out, cy}, {cx, e.y - out}, {cx, e.y + e.height - 1 + out}};
    for (const auto& [x, y] : sides) {
        const auto c = p.at(static_cast<int>(x), static_cast<int>(y));
        const platform::Color want = app::focus_ring_colour;
        if (std::abs(c.r - want.r) > 8 || std::abs(c.g - want.g) > 8 || std::abs(c.b - want.b) > 8) return false;
    }
    return true;
}

TEST_F(Scenario, TheKeyboardAloneMovesTheRingAndPressesTheFocusedControl) {
    play("keyboard_focus", tour_done_settings);
    const struct {
        const char* shot;
        const char* around;  // the ring's element, or none
        const char* hidden_from;
    } rings[] = {{"k01_ring_on_start", "btn_start", nullptr},
                 {"k02_list_focused", "btn_hadith19", nullptr},
                 {"k03_ring_hidden", nullptr, "btn_hadith19"},
                 {"k04_hadith", "btn_play_previous", nullptr},
                 {"k05_segment", "btn_play_previous", nullptr}};
    for (const auto& r : rings) {
        SCOPED_TRACE(r.shot);
        const platform::sdl::Picture p = picture(r.shot);
        if (r.around) EXPECT_TRUE(ring_around(p, element(shot(r.shot), r.around)));
        if (r.hidden_from) EXPECT_FALSE(ring_around(p, element(shot(r.shot), r.hidden_from)));
    }
    EXPECT_EQ(shot("k02_list_focused").value("hadith"), 0);
    EXPECT_EQ(shot("k02_list_focused").with_prefix("btn_hadith").size(), 42u);
    EXPECT_EQ(shot("k04_hadith").value("hadith"), 19);
    expect_bar(shot("k04_hadith"), idle, "k04_hadith");
    const Shot& segment = shot("k05_segment");
    EXPECT_EQ(segment.value("playing"), 1901);
    EXPECT_EQ(segment.count("highlight1901"), 1);
    EXPECT_TRUE(segment.sound_playing);
    EXPECT_EQ(segment.sound_id, 1901);
}

// A run that sleeps through the frames in which nothing can change takes the
// shots of one that runs every frame: the same state, elements and frame
// numbers, the same pictures. Played without a sound device, so that the run
// as fast as it goes sleeps wherever the app is still (with a device awake
// it runs every frame, as the device plays in the frames' time).
struct SleepCase {
    const char* script;
    std::string (*settings)();
};

void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.script; }

std::string no_settings() { return ""; }
std::string tour_done() { return tour_done_settings; }

class SleepingRun : public Scenario, public ::testing::WithParamInterface<SleepCase> {};

TEST_P(SleepingRun, TakesTheShotsOfARunOfEveryFrame) {
    const SleepCase& c = GetParam();
    std::map<bool, std::string> shots;
    std::map<bool, std::size_t> steps_run;
    for (bool every_step : {true, false}) {
        const std::string run = dir_ + "/" + c.script + (every_step ? "-every-step" : "-sleeping");
        std::filesystem::create_directories(run + "/data");
        std::filesystem::create_directories(run + "/shots");
        const std::string settings = c.settings();
        if (!settings.empty()) std::ofstream(run + "/data/data.ini") << settings;
        std::vector<std::string> args{"--content", demo_content(), "--data-dir", run + "/data", "--script",
                                      std::string(HADITH_SCENARIOS) + "/" + c.script + ".script", "--shots",
                                      run + "/shots", "--frame-log", run + "/frames.log"};
        if (every_step) args.push_back("--every-step");
        const e2e::RunResult r = e2e::run_program(
            HADITH_READER_BIN, args, {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "no-such-driver"}},
            run, 120);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        shots[every_step] = run + "/shots";
        std::istringstream log(slurp(run + "/frames.log"));
        std::size_t lines = 0;
        for (std::string line; std::getline(log, line);) lines += !line.empty() && line[0] != '#';
        steps_run[every_step] = lines;
    }
    EXPECT_LT(steps_run[false], steps_run[true]) << "the run never slept";
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shots[true])) names.insert(entry.path().filename());
    std::set<std::string> sleeping_names;
    for (const auto& entry : std::filesystem::directory_iterator(shots[false]))
        sleeping_names.insert(entry.path().filename());
    EXPECT_EQ(sleeping_names, names);
    EXPECT_FALSE(names.empty());
    for (const std::string& name : names) {
        const std::string a = shots[true] + "/" + name, b = shots[false] + "/" + name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) {
            EXPECT_EQ(slurp(b), slurp(a)) << name;
            continue;
        }
        platform::sdl::Picture pa, pb;
        ASSERT_TRUE(platform::sdl::load_picture(a, pa)) << name;
        ASSERT_TRUE(platform::sdl::load_picture(b, pb)) << name;
        EXPECT_EQ(pb.width, pa.width) << name;
        EXPECT_TRUE(pb.rgba == pa.rgba) << name << ": the pictures differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, SleepingRun,
                         ::testing::Values(SleepCase{"list_swipe_scroll", tour_done}, SleepCase{"segments", tour_done},
                                           SleepCase{"one_shot", tour_done}, SleepCase{"first_use", no_settings},
                                           SleepCase{"overlay_pause_english", tour_done},
                                           SleepCase{"favourites_full", all_favourites_settings},
                                           SleepCase{"favourite_under_quit", all_favourites_settings},
                                           SleepCase{"desktop_keys_wheel", tour_done},
                                           SleepCase{"keyboard_focus", tour_done}),
                         [](const ::testing::TestParamInfo<SleepCase>& info) { return std::string(info.param.script); });

// The window as a run leaves it and the next run opens it: read back from
// the file each run writes at its end from what SDL says of the window.
class WindowState : public Scenario {
protected:
    std::string file() const { return dir_ + "/data/window.ini"; }

    // Plays the window scenario (it toggles full screen, so every run ends
    // with a change to write); the lines it printed, SDL's own left out.
    std::vector<std::string> run_once(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--content", demo_content(), "--data-dir", dir_ + "/data", "--script",
                                         std::string(HADITH_SCENARIOS) + "/window_state.script", "--shots", shots_};
        args.insert(args.end(), extra.begin(), extra.end());
        const e2e::RunResult r =
            e2e::run_program(HADITH_READER_BIN, args, {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}},
                             dir_, 60);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        std::vector<std::string> lines;
        for (const std::string& line : e2e::lines_of(r.err)) {
            if (line.rfind("hadith-reader: ", 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    // x, y, width, height, full_screen of the file, or nothing for a file not as the app writes it.
    std::vector<int> saved() const {
        std::vector<int> out;
        const std::string text = slurp(file());
        for (const char* key : {"x", "y", "width", "height", "full_screen"}) {
            std::smatch m;
            if (!std::regex_search(text, m, std::regex(std::string("\\n") + key + " = (-?\\d+)\\n"))) return {};
            out.push_back(std::stoi(m[1]));
        }
        return out;
    }

    void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }
    static std::string place(int x, int y, int w, int h, int full) {
        return "[window]\nx = " + std::to_string(x) + "\ny = " + std::to_string(y) + "\nwidth = " +
               std::to_string(w) + "\nheight = " + std::to_string(h) + "\nfull_screen = " + std::to_string(full) +
               "\nmaximized = 0\n";
    }
};

TEST_F(WindowState, SurvivesARestartAndTheCommandLineSizeWins) {
    // The offscreen display is 1024x768; a scripted run keeps the size it
    // opens with, its place comes inside the display.
    EXPECT_TRUE(run_once().empty());
    const std::vector<int> first = saved();
    ASSERT_EQ(first.size(), 5u) << slurp(file());
    EXPECT_EQ(first[2], screen_w);
    EXPECT_EQ(first[3], screen_h);
    EXPECT_EQ(first[4], 1) << "F11 made it full screen";
    // Restarted full screen, F11 now leaves full screen: back to its window.
    EXPECT_TRUE(run_once().empty());
    EXPECT_EQ(saved(), (std::vector<int>{first[0], 0, screen_w, screen_h, 0}));

    // A window the user left smaller and elsewhere opens there again.
    write(place(100, 40, 500, 700, 0));
    EXPECT_TRUE(run_once().empty());
    EXPECT_EQ(saved(), (std::vector<int>{100, 40, 500, 700, 1}));
    // --size wins over the saved size; the place stays.
    write(place(100, 40, 500, 700, 0));
    EXPECT_TRUE(run_once({"--size", "400x600"}).empty());
    EXPECT_EQ(saved(), (std::vector<int>{100, 40, 400, 600, 1}));
    // A place on a display no longer there comes back centred on this one.
    write(place(5000, -4000, 500, 700, 0));
    EXPECT_TRUE(run_once().empty());
    EXPECT_EQ(saved(), (std::vector<int>{(1024 - 500) / 2, (768 - 700) / 2, 500, 700, 1}));
}

TEST_F(WindowState, ACorruptOrHostileFileGivesTheDefaultWindowAndOneLine) {
    // The default window as a fresh run leaves it, for comparison.
    ASSERT_TRUE(run_once().empty());
    const std::vector<int> fresh = saved();
    ASSERT_EQ(fresh.size(), 5u);
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {place(99999999, 40, 500, 700, 0), "line 2: x '99999999' is not a whole number"},
        {place(100, 40, -500, 700, 0), "line 4: width '-500' is not a whole number from 64 to 16384"},
        {place(100, 40, 500, 99999, 0), "line 5: height '99999' is not a whole number"},
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "holds binary data"},
        {std::string(70000, 'x'), "is larger than 4096 bytes"},
        {"width = 500\n", "has no x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        write(c.text);
        const std::vector<std::string> lines = run_once();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("window state " + file() + ": "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
        EXPECT_EQ(saved(), fresh) << "the default window, written over the bad file";
    }
    // A folder in its place: told, and left as it is.
    std::filesystem::remove(file());
    std::filesystem::create_directory(file());
    const std::vector<std::string> lines = run_once();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file() + ": is a folder"), std::string::npos) << lines[0];
    EXPECT_TRUE(std::filesystem::is_directory(file()));
}

}  // namespace
