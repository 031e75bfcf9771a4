// Tone sequences that stand in for the demo pack's recitations, written as WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// 8-bit unsigned mono keeps the whole pack small; the tones need no more.
constexpr int demo_sample_rate = 8000;

// The samples of segment k (1 to K) of a hadith whose recitation lasts
// `seconds`: segment k covers [(k-1)/K, k/K) of the recitation, so the
// full recitation is exactly its segments played in order.
std::vector<std::uint8_t> segment_samples(int hadith, int segment, int segment_count, int seconds);
// The full recitation: exactly seconds x sample rate samples.
std::vector<std::uint8_t> recitation_samples(int hadith, int segment_count, int seconds);

// Writes 8-bit mono PCM as a WAV file; false on any write error.
bool write_wav(const std::string& path, const std::vector<std::uint8_t>& samples, int sample_rate);

}  // namespace tools
