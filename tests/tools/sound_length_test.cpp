// Sound lengths as the content checker measures them: whole files are
// measured, cut or damaged ones refused, however they were cut.
#include "app/sdl/sound_length.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/app_harness.h"

namespace {

constexpr int rate = 8000;
constexpr double seconds = 10;

class SoundFiles : public ::testing::Test {
protected:
    void SetUp() override {
        wav_ = encode(SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        ogg_ = encode(SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        ASSERT_GT(wav_.size(), 44u);
        ASSERT_GT(ogg_.size(), 1000u);
    }

    // Ten seconds of a noisy tone in the given format, as bytes: noise fills
    // the Ogg stream's pages quickly, so it has a good many of them.
    std::string encode(int format) {
        const std::string path = dir_.file("encoded");
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        if (!f) return {};
        std::vector<float> tone(static_cast<std::size_t>(seconds * rate));
        std::uint32_t noise = 1;
        for (std::size_t i = 0; i < tone.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            tone[i] = 0.4f * std::sin(static_cast<float>(i) * 0.2f) + 0.3f * (static_cast<float>(noise >> 8) / 16777216.0f - 0.5f);
        }
        sf_writef_float(f, tone.data(), static_cast<sf_count_t>(tone.size()));
        sf_close(f);
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    app::SoundLength measure(const std::string& bytes, app::SoundContainer container) {
        const std::string path = dir_.file("sound");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return app::measure_sound(path, container);
    }

    // Where the Ogg pages of the encoded stream start.
    std::vector<std::size_t> ogg_pages() const {
        std::vector<std::size_t> at;
        for (std::size_t i = ogg_.find("OggS"); i != std::string::npos; i = ogg_.find("OggS", i + 1)) at.push_back(i);
        return at;
    }

    testing_support::TempDir dir_;
    std::string wav_, ogg_;
};

TEST_F(SoundFiles, WholeFilesLastAsLongAsTheirSamples) {
    for (auto container : {app::SoundContainer::wav, app::SoundContainer::ogg}) {
        const bool wav = container == app::SoundContainer::wav;
        const app::SoundLength l = measure(wav ? wav_ : ogg_, container);
        ASSERT_TRUE(l.ok) << (wav ? "wav: " : "ogg: ") << l.error;
        EXPECT_NEAR(l.seconds, seconds, 1.0 / rate) << (wav ? "wav" : "ogg");
    }
}

TEST_F(SoundFiles, CutAndDamagedFilesAreRefused) {
    const std::vector<std::size_t> pages = ogg_pages();
    ASSERT_GE(pages.size(), 6u);
    std::string damaged = ogg_, damaged_headers = ogg_;
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 200; ++i) damaged[i] ^= 0x5a;
    for (std::size_t i = pages[1] + 40; i < pages[2]; ++i) damaged_headers[i] ^= 0x5a;
    struct Case {
        const char* what;
        std::string bytes;
        app::SoundContainer container;
    };
    const Case table[] = {
        // libsndfile reads these as shorter sounds without an error.
        {"WAV data chunk cut short", wav_.substr(0, wav_.size() - 1000), app::SoundContainer::wav},
        {"WAV header without its samples", wav_.substr(0, 44), app::SoundContainer::wav},
        {"Ogg cut at a page boundary", ogg_.substr(0, pages.back()), app::SoundContainer::ogg},
        {"Ogg cut at an earlier page boundary", ogg_.substr(0, pages[pages.size() / 2]), app::SoundContainer::ogg},
        {"Ogg with damaged pages in the middle", damaged, app::SoundContainer::ogg},
        {"Ogg with damaged headers", damaged_headers, app::SoundContainer::ogg},
        // Cut inside a page: libsndfile knows no length for the stream.
        {"Ogg cut inside its last page", ogg_.substr(0, ogg_.size() - 10), app::SoundContainer::ogg},
        {"Ogg cut in half", ogg_.substr(0, ogg_.size() / 2), app::SoundContainer::ogg},
        // These do not open at all.
        {"WAV cut inside its header", wav_.substr(0, 30), app::SoundContainer::wav},
        {"Ogg cut inside its headers", ogg_.substr(0, 200), app::SoundContainer::ogg},
        {"empty file", "", app::SoundContainer::wav},
        {"Ogg capture pattern alone", std::string("OggS\0\x02", 6), app::SoundContainer::ogg},
        // Each container only under its own name.
        {"Ogg named .wav", ogg_, app::SoundContainer::wav},
        {"WAV named .ogg", wav_, app::SoundContainer::ogg},
    };
    for (const Case& c : table) {
        const app::SoundLength l = measure(c.bytes, c.container);
        EXPECT_FALSE(l.ok) << c.what << " measured " << l.seconds << " s";
        EXPECT_FALSE(l.error.empty()) << c.what;
    }
}

// The page checksum of the Ogg format: CRC-32 over the page with its own
// checksum field zeroed, polynomial 0x04c11db7, unreflected.
void reseal_ogg_page(std::string& bytes, std::size_t page) {
    const std::size_t segments = static_cast<unsigned char>(bytes[page + 26]);
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) size += static_cast<unsigned char>(bytes[page + 27 + i]);
    for (int i = 0; i < 4; ++i) bytes[page + 22 + static_cast<std::size_t>(i)] = '\0';
    std::uint32_t crc = 0;
    for (std::size_t i = page; i < page + size; ++i) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) bytes[page + 22 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
}

void put_le(std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Headers that lie are refused by what they claim, before a sample is
// decoded: the app asks before it plays, the checker before it measures.
TEST_F(SoundFiles, HeadersThatLieAreRefusedByTheirClaim) {
    const std::vector<std::size_t> pages = ogg_pages();
    // The last page's granule position says how many frames the stream has: six hours.
    std::string six_hours = ogg_;
    put_le(six_hours, pages.back() + 6, std::uint64_t{6} * 3600 * rate, 8);
    reseal_ogg_page(six_hours, pages.back());
    // The identification header on the first page says the rate: 1 Hz.
    std::string one_hertz = ogg_;
    const std::size_t id_packet = pages[0] + 27 + static_cast<unsigned char>(ogg_[pages[0] + 26]);
    ASSERT_EQ(ogg_.compare(id_packet, 7, "\x01vorbis"), 0);
    put_le(one_hertz, id_packet + 12, 1, 4);
    reseal_ogg_page(one_hertz, pages[0]);
    std::string wav_one_hertz = wav_;
    put_le(wav_one_hertz, 24, 1, 4);
    std::string wav_three_channels = wav_;
    put_le(wav_three_channels, 22, 3, 2);
    // The player would take these by their own signatures; the rule takes a
    // sound only in the container its name says, as the checker does.
    const std::string flac = encode(SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const struct {
        const char* what;
        std::string bytes;
        app::SoundContainer container;
        double max_seconds;
        const char* problem;  // empty: the sound may be played
    } cases[] = {
        {"a whole WAV within its bound", wav_, app::SoundContainer::wav, 11, ""},
        {"a whole Ogg within its bound", ogg_, app::SoundContainer::ogg, 11, ""},
        {"a WAV longer than its bound", wav_, app::SoundContainer::wav, 5,
         "its header says 10.00 s; it may last at most 5 s"},
        {"an Ogg longer than its bound", ogg_, app::SoundContainer::ogg, 5,
         "its header says 10.00 s; it may last at most 5 s"},
        {"an Ogg whose last page claims six hours", six_hours, app::SoundContainer::ogg, 60,
         "its header says 21600.00 s; it may last at most 60 s"},
        {"an Ogg whose header claims 1 Hz", one_hertz, app::SoundContainer::ogg, 60,
         "a rate of 1 Hz; a sound's is 8000 to 192000 Hz"},
        {"a WAV whose header claims 1 Hz", wav_one_hertz, app::SoundContainer::wav, 60,
         "a rate of 1 Hz; a sound's is 8000 to 192000 Hz"},
        {"a WAV whose header claims three channels", wav_three_channels, app::SoundContainer::wav, 60,
         "3 channels; a sound has 1 or 2"},
        {"a FLAC file named .ogg", flac, app::SoundContainer::ogg, 60, "not an Ogg file"},
        {"a FLAC file named .wav", flac, app::SoundContainer::wav, 60, "not a RIFF WAVE file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir_.file("sound");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(app::check_sound_header(path, c.container, c.max_seconds), c.problem);
        const app::SoundLength measured = app::measure_sound(path, c.container, c.max_seconds);
        EXPECT_EQ(measured.ok, !*c.problem) << measured.error;
        // The checker may find a fault before the header (an Ogg stream without its end).
        EXPECT_EQ(measured.error.empty(), !*c.problem);
    }
}

}  // namespace
