// The index a pack served as static files carries: what it lists of a folder,
// and its text read back.
#include "content/pack_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "support/app_harness.h"
#include "support/png_bytes.h"

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string le(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    return out;
}

// A WAV file of `frames` frames of `channels` x `bits`, with a chunk of another kind before the format
// and one after the data, each odd-sized chunk padded as RIFF wants.
std::string wav(std::uint32_t frames, int rate, int channels, int bits) {
    const std::uint32_t block = static_cast<std::uint32_t>(channels * bits / 8), size = frames * block;
    const std::string fmt = "fmt " + le(16, 4) + le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * block, 4) +
                            le(block, 2) + le(bits, 2);
    const std::string body = "WAVE" + ("LIST" + le(3, 4) + "abc" + std::string(1, '\0')) + fmt + "data" + le(size, 4) +
                             std::string(size + (size & 1), '\x80') + "note" + le(2, 4) + "hi";
    return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

TEST(PackIndex, ListsTheTextFilesImageSizesAndSoundsOfAFolder) {
    testing_support::TempDir dir;
    const fs::path root = dir.path();
    write(root / "titles.txt", "one\n");
    write(root / "contact.txt", "https://www.example.org/\n");
    write(root / "layouts/menu.layout", "btn_menu 0 0\n");
    write(root / "layouts/notes.txt", "not a layout the reader reads\n");
    write(root / "images/page_one.png", testing_support::png_header_bytes(720, 1000));
    write(root / "images/broken.png", "no png");
    write(root / "images/readme.txt", "x");
    write(root / "sounds/7.wav", "RIFF");
    write(root / "sounds/7.ogg", "OggS");
    write(root / "sounds/8.wav", wav(99429, 8000, 1, 8));
    write(root / "sounds/9.wav", wav(1000, 44100, 2, 16));
    write(root / "sounds/intro.wav", "RIFF");

    const content::PackIndex index = content::index_pack(root.string());
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt", "contact.txt", "layouts/menu.layout"}));
    ASSERT_EQ(index.images.size(), 1u);
    EXPECT_EQ(index.images.at("page_one").w, 720);
    EXPECT_EQ(index.images.at("page_one").h, 1000);
    // As the pack reader plays them: .ogg before .wav.
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{7, "7.ogg"}, {8, "8.wav"}, {9, "9.wav"}}));
    // A WAV file's length from its header, an odd-sized data chunk's too; an Ogg file's is not known.
    EXPECT_EQ(index.sound_lengths, (std::map<int, content::SoundLength>{{8, {99429, 8000}}, {9, {1000, 44100}}}));

    const content::PackIndex back = content::parse_pack_index(content::write_pack_index(index));
    EXPECT_EQ(back.texts, index.texts);
    EXPECT_EQ(back.sounds, index.sounds);
    EXPECT_EQ(back.sound_lengths, index.sound_lengths);
    ASSERT_EQ(back.images.count("page_one"), 1u);
    EXPECT_EQ(back.images.at("page_one").h, 1000);
}

TEST(PackIndex, SkipsUnusableLinesAndSaysWhichThoseAre) {
    const std::string text =
        "text titles.txt\n"        // 1
        "text ../secret\n"         // 2: out of the pack
        "text /etc/passwd\n"       // 3
        "image page 720 1000\n"    // 4
        "image Page 720 1000\n"    // 5: no element's name
        "image page2 0 10\n"       // 6: no size
        "image page3 720\n"        // 7
        "sound 12 12.wav\n"        // 8
        "sound 0 0.wav\n"          // 9: no sound id
        "sound 13 ../13.wav\n"     // 10
        "\n"                       // 11: blank
        "sound 14 14.wav 5 8000 x\n"  // 12
        "colour red\r\n"           // 13
        "sound 15 15.wav 99429 8000\n"  // 14: with its length
        "sound 16 16.wav 99429\n"  // 15: a length without its rate
        "sound 17 17.wav 0 8000\n";  // 16: no frames
    std::vector<int> bad;
    const content::PackIndex index = content::parse_pack_index(text, &bad);
    EXPECT_EQ(bad, (std::vector<int>{2, 3, 5, 6, 7, 9, 10, 12, 13, 15, 16}));
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt"}));
    EXPECT_EQ(index.images.size(), 1u);
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{12, "12.wav"}, {15, "15.wav"}}));
    EXPECT_EQ(index.sound_lengths, (std::map<int, content::SoundLength>{{15, {99429, 8000}}}));
}

}  // namespace
