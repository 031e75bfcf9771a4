// The real binary on the example edition of docs/editions.md, built here, with
// the edition's own catalogue: the countdown follows the recording's measured
// length, stepping stops at the edition's last segment, each overlay lies over
// its segment's words as the layout engine placed them (checked on the shots'
// pixels), and each segment sound is its label's span to the sample.
#include "audio.h"
#include "content/catalogue.h"
#include "edition_scenario.h"

namespace {

using namespace pack_testing;

class ExampleScenario : public EditionScenario {
protected:
    void SetUp() override {
        example_ = write_example(dir_.path());
        build_pack(example_, "ExampleEdition");
    }

    fs::path example_;
};

TEST_F(ExampleScenario, OpenStepThroughItsSegmentsAndSwipeWithItsOwnCatalogue) {
    play(HADITH_EXAMPLE_SCRIPT);

    // The countdown is (S + 1) s for the S the recordings measure: 12 s of
    // hadith 1's own, and hadith 2's taken from the demo edition.
    const int s1 = measured_seconds(pack_, 1, "ogg"), s2 = measured_seconds(pack_, 2, "ogg");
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
    const Image before(picture("e01_opened"));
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
        const Image now(picture(steps[k - 1]));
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
