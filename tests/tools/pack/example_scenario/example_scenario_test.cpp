// The real binary on the example edition of docs/editions.md, built here, with
// the edition's own catalogue: the countdown follows the recording's measured
// length, stepping stops at the edition's last segment, each overlay lies over
// its segment's words as the layout engine placed them (checked on the shots'
// pixels), and each segment sound is its label's span to the sample.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "audio.h"
#include "content/catalogue.h"
#include "content/pack_catalogue.h"
#include "e2e/run_binary.h"
#include "e2e/shot_reader.h"
#include "pack_test_support.h"

namespace {

using namespace pack_testing;

constexpr int fps = 60;

// S of a hadith as the pack's full recitation measures it: whole seconds, rounded up.
int measured_seconds(const fs::path& pack, int hadith) {
    const Sound full = read_sound(pack / "sounds" / (std::to_string(hadith) + ".ogg"));
    EXPECT_GT(full.rate, 0) << hadith;
    return full.rate > 0 ? static_cast<int>((full.frames + full.rate - 1) / full.rate) : 0;
}

// Whether a pixel of the shot differs from the same pixel of the other shot.
bool changed(const Image& a, const Image& b, int x, int y) {
    const std::uint32_t p = a.at(x, y), q = b.at(x, y);
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>(p >> shift & 0xff) - static_cast<int>(q >> shift & 0xff));
    return d > 12;
}

class ExampleScenario : public ::testing::Test {
protected:
    void SetUp() override {
        example_ = write_example(dir_.path());
        std::string report;
        ASSERT_EQ(build(example_, pack_, &report).exit_code, 0) << report;
        ASSERT_TRUE(fs::exists(pack_ / content::pack_catalogue_file));
        shots_ = dir_.path() / "shots";
        if (const char* keep = std::getenv("HADITH_SCENARIO_SHOTS"); keep && *keep) {
            shots_ = fs::path(keep) / "ExampleEdition";
            fs::remove_all(shots_);
        }
        fs::create_directories(shots_);
        fs::create_directories(dir_.path() / "data");
        std::ofstream(dir_.path() / "data/data.ini") << "[settings]\nloop = 0\ntool_tip = 0\n";
    }

    void play(const std::string& script) {
        const e2e::RunResult r = e2e::run_program(
            HADITH_READER_BIN,
            {"--content", pack_.string(), "--data-dir", (dir_.path() / "data").string(), "--script", script, "--shots",
             shots_.string()},
            {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "disk"},
             {"SDL_DISKAUDIOFILE", (dir_.path() / "audio.raw").string()}},
            dir_.path().string(), 120);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.err.find("catalogue"), std::string::npos) << "the pack's catalogue was refused: " << r.err;
    }

    e2e::Shot shot(const std::string& name) const {
        std::string error;
        e2e::Shot s = e2e::read_shot((shots_ / (name + ".json")).string(), error);
        EXPECT_TRUE(s.read) << name << ": " << error;
        return s;
    }

    TempDir dir_;
    fs::path example_, pack_ = dir_.path() / "pack", shots_;
};

TEST_F(ExampleScenario, OpenStepThroughItsSegmentsAndSwipeWithItsOwnCatalogue) {
    play(HADITH_EXAMPLE_SCRIPT);

    // The countdown is (S + 1) s for the S the recordings measure: 12 s of
    // hadith 1's own, and hadith 2's taken from the demo edition.
    const int s1 = measured_seconds(pack_, 1), s2 = measured_seconds(pack_, 2);
    EXPECT_EQ(s1, 12);
    const e2e::Shot opened = shot("e01_opened");
    EXPECT_EQ(opened.value("hadith"), 1);
    EXPECT_EQ(opened.value("hadith_length"), (s1 + 1) * fps);
    EXPECT_EQ(opened.value("timer"), (s1 + 1) * fps);

    // Each segment loops its own sound with its own overlay, lying over the
    // lines of its paragraph and over no other paragraph's.
    const Laid laid(example_);
    const auto page = laid.page(1, true);
    ASSERT_EQ(page->parts(), 1);
    const e2e::ShotElement* page_element = opened.active("hadith01_ar");
    ASSERT_NE(page_element, nullptr);
    const Image before(shots_ / "e01_opened.png");
    ASSERT_TRUE(before.ok());
    pack::Problems problems;
    const auto labels = pack::read_labels(slurp(example_ / "hadith/01/labels.txt"), "labels.txt", problems);
    ASSERT_EQ(labels.size(), 3u);
    const char* steps[] = {"e02_seg1", "e03_seg2", "e04_seg3"};
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(steps[k - 1]);
        const e2e::Shot s = shot(steps[k - 1]);
        const int id = 100 + k;
        EXPECT_EQ(s.value("playing"), id);
        EXPECT_EQ(s.sound_id, id);
        EXPECT_TRUE(s.sound_looping);
        ASSERT_EQ(s.with_prefix("highlight1").size(), 1u);
        const e2e::ShotElement* overlay = s.active(content::segment_overlay(id));
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->y, page_element->y) << "the overlay lies on its page";
        const Image now(shots_ / (std::string(steps[k - 1]) + ".png"));
        ASSERT_TRUE(now.ok());
        int tinted = 0, clear = 0;
        for (const pack::PageLine& line : page->lines()) {
            const bool own = line.paragraph == k - 1;
            for (int y = static_cast<int>(line.box.y0) + 2; y < line.box.y1 - 2; y += 3) {
                for (int x = static_cast<int>(line.box.x0) + 2; x < line.box.x1 - 2; x += 7) {
                    const int sx = x + static_cast<int>(page_element->x), sy = y + static_cast<int>(page_element->y);
                    const bool differs = changed(before, now, sx, sy);
                    if (own) {
                        ASSERT_TRUE(differs) << "a line of segment " << k << " is not marked at " << sx << "," << sy;
                        ++tinted;
                    } else {
                        ASSERT_FALSE(differs) << "paragraph " << line.paragraph + 1 << " is marked at " << sx << "," << sy;
                        ++clear;
                    }
                }
            }
        }
        EXPECT_GT(tinted, 100);
        EXPECT_GT(clear, 100);

        // The sound it loops is its label's span of the recording, to the sample.
        const Sound sound = read_sound(pack_ / "sounds" / (std::to_string(id) + ".ogg"));
        const pack::Label& l = labels[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(sound.frames, pack::frame_at(l.end, sound.rate) - pack::frame_at(l.start, sound.rate));
    }
    // The edition's hadith 1 has three segments: next stays on the last.
    const e2e::Shot past = shot("e05_past_last");
    EXPECT_EQ(past.value("playing"), 103);
    EXPECT_NE(past.active("highlight103"), nullptr);
    EXPECT_EQ(past.active("highlight104"), nullptr);
    const e2e::Shot stopped = shot("e06_stopped");
    EXPECT_TRUE(stopped.with_prefix("highlight1").empty());
    EXPECT_FALSE(stopped.sound_playing);

    // A swipe to hadith 2 and back: each with its own countdown.
    const e2e::Shot at2 = shot("e07_at2");
    EXPECT_EQ(at2.value("hadith"), 2);
    EXPECT_EQ(at2.value("hadith_length"), (s2 + 1) * fps);
    ASSERT_NE(at2.active("hadith02_pg1_ar"), nullptr);
    EXPECT_EQ(at2.active("hadith02_pg1_ar")->x, 0);
    const e2e::Shot back = shot("e08_back_at1");
    EXPECT_EQ(back.value("hadith"), 1);
    EXPECT_EQ(back.value("hadith_length"), (s1 + 1) * fps);
    EXPECT_EQ(back.active("hadith01_ar")->x, 0);
}

}  // namespace
