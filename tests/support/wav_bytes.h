// WAV files made byte by byte, so that a test can give a header any rate,
// channel count or length, true or not.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// An 8-bit PCM WAV file whose header says `rate`, `channels` and a data chunk
// of `declared` frames, followed by `present` frames of silence.
inline std::string wav_bytes(std::uint32_t rate, std::uint16_t channels, std::uint32_t declared,
                             std::uint32_t present) {
    std::string h = "RIFF";
    auto u32 = [&h](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) h += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&h](std::uint16_t v) {
        h += static_cast<char>(v & 0xff);
        h += static_cast<char>(v >> 8);
    };
    u32(36 + present * channels);
    h += "WAVEfmt ";
    u32(16), u16(1), u16(channels), u32(rate), u32(rate * channels), u16(channels), u16(8);
    h += "data";
    u32(declared * channels);
    return h + std::string(static_cast<std::size_t>(present) * channels, '\x80');
}

}  // namespace testing_support
