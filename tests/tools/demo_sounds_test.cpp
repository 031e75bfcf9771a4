// The demo recitations: exact lengths, and segments that sound different.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "demo_sounds.h"

namespace {

TEST(DemoSounds, RecitationIsItsSegmentsInOrder) {
    for (auto [hadith, k, s] : {std::tuple{12, 3, 22}, std::tuple{24, 14, 218}, std::tuple{7, 3, 32}}) {
        const std::vector<std::uint8_t> full = tools::recitation_samples(hadith, k, s);
        ASSERT_EQ(full.size(), static_cast<std::size_t>(s) * tools::demo_sample_rate);
        std::vector<std::uint8_t> joined;
        for (int i = 1; i <= k; ++i) {
            const auto seg = tools::segment_samples(hadith, i, k, s);
            joined.insert(joined.end(), seg.begin(), seg.end());
        }
        EXPECT_EQ(joined, full) << "hadith " << hadith;
    }
}

// Compared over the first two seconds, which is what a listener hears of a
// looping segment before telling it apart.
TEST(DemoSounds, SegmentsDifferWithinAndAcrossHadith) {
    std::set<std::vector<std::uint8_t>> heard;
    int made = 0;
    for (int hadith : {1, 2, 24, 42}) {
        for (int k = 1; k <= 6; ++k) {
            auto seg = tools::segment_samples(hadith, k, 14, 218);
            seg.resize(2 * tools::demo_sample_rate);
            heard.insert(seg);
            ++made;
        }
    }
    EXPECT_EQ(static_cast<int>(heard.size()), made);
}

TEST(DemoSounds, SegmentsAreNotSilent) {
    const auto seg = tools::segment_samples(12, 1, 3, 22);
    int loud = 0;
    for (std::uint8_t v : seg) loud += (v > 160 || v < 96);
    EXPECT_GT(loud, static_cast<int>(seg.size()) / 20);
}

}  // namespace
