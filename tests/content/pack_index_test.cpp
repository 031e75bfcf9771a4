// The index a pack served as static files carries: what it lists of a folder,
// and its text read back.
#include "content/pack_index.h"

#include <gtest/gtest.h>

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
    write(root / "sounds/8.wav", "RIFF");
    write(root / "sounds/intro.wav", "RIFF");

    const content::PackIndex index = content::index_pack(root.string());
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt", "contact.txt", "layouts/menu.layout"}));
    ASSERT_EQ(index.images.size(), 1u);
    EXPECT_EQ(index.images.at("page_one").w, 720);
    EXPECT_EQ(index.images.at("page_one").h, 1000);
    // As the pack reader plays them: .ogg before .wav.
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{7, "7.ogg"}, {8, "8.wav"}}));

    const content::PackIndex back = content::parse_pack_index(content::write_pack_index(index));
    EXPECT_EQ(back.texts, index.texts);
    EXPECT_EQ(back.sounds, index.sounds);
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
        "sound 14 14.wav extra\n"  // 12
        "colour red\r\n";          // 13
    std::vector<int> bad;
    const content::PackIndex index = content::parse_pack_index(text, &bad);
    EXPECT_EQ(bad, (std::vector<int>{2, 3, 5, 6, 7, 9, 10, 12, 13}));
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt"}));
    EXPECT_EQ(index.images.size(), 1u);
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{12, "12.wav"}}));
}

// A site's web forms: where each text and image is, the sound forms, the
// probe and each sound's pieces, written and read back; lines that give them
// wrong are unusable.
TEST(PackIndex, CarriesTheWebFormsAndSkipsTheirUnusableLines) {
    content::PackIndex index;
    index.texts = {"titles.txt"};
    index.text_slices["titles.txt"] = {"texts.bundle", 0, 12};
    index.images["btn_menu"] = {100, 60};
    index.images["hadith1_ar"] = {720, 2000};
    index.image_files["btn_menu"] = {"images/interface.bundle", 2048, 731};
    index.image_files["hadith1_ar"] = {"images/hadith1_ar.webp"};
    index.sound_forms = {"ogg", "flac"};
    index.probe_frames = 2000;
    index.probe_rate = 8000;
    index.pieces["1"] = {44100, 2, {1000, 250000, 7}};
    index.sounds = {{1, "1"}, {101, "1:1"}};
    const content::PackIndex back = content::parse_pack_index(content::write_pack_index(index));
    EXPECT_EQ(back.text_slices, index.text_slices);
    EXPECT_EQ(back.image_files, index.image_files);
    EXPECT_EQ(back.sound_forms, index.sound_forms);
    EXPECT_EQ(back.probe_frames, 2000);
    EXPECT_EQ(back.probe_rate, 8000);
    EXPECT_EQ(back.pieces, index.pieces);
    EXPECT_EQ(back.sounds, index.sounds);

    const std::string text =
        "text titles.txt texts.bundle 0 12\n"         // 1
        "text edition.txt texts.bundle 12\n"          // 2: no length
        "text contact.txt ../x 0 4\n"                 // 3: out of the pack
        "image a 10 10 images/a.webp\n"               // 4
        "image b 10 10 images/x.bundle 5\n"           // 5: no length
        "image c 10 10 images/x.bundle -1 5\n"        // 6
        "forms ogg flac\n"                            // 7
        "forms og/g\n"                                // 8
        "probe 0 8000\n"                              // 9: no frames
        "probe 100 100\n"                             // 10: no rate
        "pieces 1 8000 1 100 200\n"                   // 11
        "pieces 2 8000 1\n"                           // 12: no piece
        "pieces 3 8000 9 100\n"                       // 13: too many channels
        "pieces 4 8000 1 100 0\n"                     // 14: an empty piece
        "pieces ../5 8000 1 100\n"                    // 15
        "sound 101 1:0\n";                            // 16
    std::vector<int> bad;
    const content::PackIndex read = content::parse_pack_index(text, &bad);
    EXPECT_EQ(bad, (std::vector<int>{2, 3, 5, 6, 8, 9, 10, 12, 13, 14, 15}));
    EXPECT_EQ(read.texts, (std::vector<std::string>{"titles.txt"}));
    EXPECT_EQ(read.image_files.size(), 1u);
    EXPECT_EQ(read.pieces.size(), 1u);
    EXPECT_EQ(read.sounds.at(101), "1:0");
}

}  // namespace
