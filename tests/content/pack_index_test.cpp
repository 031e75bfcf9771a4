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
    write(root / "words/interface.txt", "language en\n");
    write(root / "words/hadith02.txt", "arabic.language ar\n");
    write(root / "words/hadith41.txt", "arabic.language ar\n");

    const content::PackIndex index = content::index_pack(root.string());
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt", "contact.txt", "words/interface.txt",
                                                     "layouts/menu.layout"}));
    // The hadith's words are fetched after the first screen.
    EXPECT_EQ(index.later, (std::vector<std::string>{"words/hadith02.txt", "words/hadith41.txt"}));
    ASSERT_EQ(index.images.size(), 1u);
    EXPECT_EQ(index.images.at("page_one").w, 720);
    EXPECT_EQ(index.images.at("page_one").h, 1000);
    // As the pack reader plays them: .ogg before .wav.
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{7, "7.ogg"}, {8, "8.wav"}}));

    const content::PackIndex back = content::parse_pack_index(content::write_pack_index(index));
    EXPECT_EQ(back.texts, index.texts);
    EXPECT_EQ(back.later, index.later);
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
        "colour red\r\n"           // 13
        "later words/hadith05.txt\n"  // 14
        "later ../words\n";           // 15
    std::vector<int> bad;
    const content::PackIndex index = content::parse_pack_index(text, &bad);
    EXPECT_EQ(bad, (std::vector<int>{2, 3, 5, 6, 7, 9, 10, 12, 13, 15}));
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt"}));
    EXPECT_EQ(index.later, (std::vector<std::string>{"words/hadith05.txt"}));
    EXPECT_EQ(index.images.size(), 1u);
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{12, "12.wav"}}));
}

}  // namespace
