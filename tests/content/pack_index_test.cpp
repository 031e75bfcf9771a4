// The index a pack served as static files carries: what it lists of a folder,
// and its text read back.
#include "content/pack_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "content/content_pack.h"
#include "content/image_rules.h"
#include "support/app_harness.h"
#include "support/png_bytes.h"

namespace {

namespace fs = std::filesystem;

// Builds a small pack folder and checks what content::index_pack lists, that the index survives
// being written and parsed, and which lines the parser refuses. The helper makes the parent
// folders first, so the test can write into layouts, images and sounds directly.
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
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{7, "7.ogg"}, {8, "8.wav"}, {9, "9.wav"}}));
    // A WAV file's length from its header, an odd-sized data chunk's too; an Ogg file's is not known.
    EXPECT_EQ(index.sound_lengths, (std::map<int, content::SoundLength>{{8, {99429, 8000}}, {9, {1000, 44100}}}));

    const content::PackIndex back = content::parse_pack_index(content::write_pack_index(index));
    EXPECT_EQ(back.texts, index.texts);
    EXPECT_EQ(back.later, index.later);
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
        "later words/hadith05.txt\n"  // 14
        "later ../words\n"            // 15
        "sound 15 15.wav 99429 8000\n"  // 16: with its length
        "sound 16 16.wav 99429\n"  // 17: a length without its rate
        "sound 17 17.wav 0 8000\n"  // 18: no frames
        "sound 18 18.wav 5 2000000\n";  // 19: a rate past any
    std::vector<int> bad;
    const content::PackIndex index = content::parse_pack_index(text, &bad);
    EXPECT_EQ(bad, (std::vector<int>{2, 3, 5, 6, 7, 9, 10, 12, 13, 15, 17, 18, 19}));
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt"}));
    EXPECT_EQ(index.later, (std::vector<std::string>{"words/hadith05.txt"}));
    EXPECT_EQ(index.images.size(), 1u);
    EXPECT_EQ(index.sounds, (std::map<int, std::string>{{12, "12.wav"}, {15, "15.wav"}}));
    EXPECT_EQ(index.sound_lengths, (std::map<int, content::SoundLength>{{15, {99429, 8000}}}));
}

// A page reads every text file an index lists before the app runs: only the
// files the pack reader reads may be listed, each once, so that no line
// makes it fetch a path out of the pack, or thousands of files.
TEST(PackIndex, ListsOnlyTheTextFilesThePackReaderReadsEachOnce) {
    struct Case {
        const char* line;
        bool usable;
    };
    const Case cases[] = {
        {"text titles.txt", true},
        {"text layouts/menu.layout", true},
        {"text catalogue.json", true},
        {"text ../index.html", false},           // out of the pack
        {"text layouts/../titles.txt", false},   // the same file, by a way the list does not name
        {"text layouts/notes.txt", false},       // a file the reader never reads
        {"text titles.txt", false},              // listed twice
        {"text %2e%2e/index.html", false},
        {"text ./titles.txt", false},
    };
    std::string text;
    for (const Case& c : cases) text += std::string(c.line) + "\n";
    std::vector<int> bad;
    const content::PackIndex index = content::parse_pack_index(text, &bad);
    std::vector<int> expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (!cases[i].usable) expected.push_back(static_cast<int>(i) + 1);
    }
    EXPECT_EQ(bad, expected);
    EXPECT_EQ(index.texts, (std::vector<std::string>{"titles.txt", "layouts/menu.layout", "catalogue.json"}));
    // Every file the reader reads may be listed.
    for (const std::string& file : content::pack_text_files()) {
        EXPECT_EQ(content::parse_pack_index("text " + file + "\n").texts, std::vector<std::string>{file}) << file;
    }
}

// A sound's file becomes part of a URL (pack/sounds/FILE): only a plain
// name of safe characters, so that no encoding can take it out of the folder.
TEST(PackIndex, TakesASoundsFileOnlyAsAPlainNameOfSafeCharacters) {
    const std::pair<const char*, bool> cases[] = {
        {"12.wav", true},
        {"12-take_2.OGG", true},
        {"%2e%2e%2findex.html", false},
        {"..%2Findex.html", false},
        {"..", false},
        {".12.wav", false},
        {"sub/12.wav", false},
        {"12.wav?x=1", false},
        {"12.wav#x", false},
        {"\xc3\xa9.wav", false},
    };
    for (const auto& [file, usable] : cases) {
        std::vector<int> bad;
        const content::PackIndex index = content::parse_pack_index("sound 7 " + std::string(file) + "\n", &bad);
        EXPECT_EQ(index.sounds.count(7), usable ? 1u : 0u) << file;
        EXPECT_EQ(bad.size(), usable ? 0u : 1u) << file;
        EXPECT_EQ(content::plain_sound_file(file), usable) << file;
    }
    EXPECT_FALSE(content::plain_sound_file(std::string(256, 'a')));
    EXPECT_TRUE(content::plain_sound_file(std::string(255, 'a')));
}

// Thousands of bad lines are said in a few: the first ten by number, the
// rest counted, as a layout's are.
TEST(PackIndex, BadLinesAreSaidTheFirstTenByNumberAndTheRestCounted) {
    std::string text = "text titles.txt\n";
    for (int i = 0; i < 20000; ++i) text += "image Bad 1 1\n";
    std::vector<int> bad;
    content::parse_pack_index(text, &bad);
    ASSERT_EQ(bad.size(), 20000u);
    const std::vector<std::string> said = content::bad_lines_said(content::pack_index_file, bad, "unusable");
    ASSERT_EQ(said.size(), 11u);
    EXPECT_EQ(said.front(), "pack-index.txt: line 2 is unusable");
    EXPECT_EQ(said[9], "pack-index.txt: line 11 is unusable");
    EXPECT_EQ(said.back(), "pack-index.txt: 19990 more lines are unusable");
    EXPECT_TRUE(content::bad_lines_said("f", {}, "unusable").empty());
    EXPECT_EQ(content::bad_lines_said("f", {3}, "unusable"), std::vector<std::string>{"f: line 3 is unusable"});
}

// A size the index lists is held to the image's role as a PNG header's size
// is on the desktop, with the same line; the desktop's reading of the header
// and the page's of the bytes it fetched are one reader.
TEST(PackIndex, ListedSizesKeepTheRulesOfTheImagesRoleWithTheDesktopsLine) {
    testing_support::TempDir dir;
    const fs::path root = dir.path();
    write(root / "images/menu_title.png", testing_support::png_header_bytes(16384, 16384));
    write(root / "images/hadith01_ar.png", testing_support::png_header_bytes(720, 30000));
    content::ContentPack desktop(root.string());
    content::ContentPack listed((root / "nothing-on-disk").string());
    listed.set_listed_image_size("menu_title", {16384, 16384});
    listed.set_listed_image_size("hadith01_ar", {720, 30000});
    listed.set_listed_image_size("btn_start", {400, 110});
    for (content::ContentPack* pack : {&desktop, &listed}) {
        pack->set_image_role("menu_title", content::ImageRole::control);
        pack->set_image_role("hadith01_ar", content::ImageRole::page);
        pack->set_image_role("btn_start", content::ImageRole::control);
        EXPECT_FALSE(pack->found_image_size("menu_title"));
        EXPECT_FALSE(pack->found_image_size("hadith01_ar"));
    }
    // Past the missing text files both packs say first.
    const auto images_said = [](const content::ContentPack& pack) {
        std::vector<std::string> out;
        for (const std::string& p : pack.problems()) {
            if (p.rfind("images/", 0) == 0) out.push_back(p);
        }
        return out;
    };
    EXPECT_EQ(images_said(listed), images_said(desktop));
    EXPECT_EQ(images_said(listed),
              (std::vector<std::string>{"images/menu_title.png: 16384x16384 px; an image off the page is at most 720x1280; not shown",
                                        "images/hadith01_ar.png: 720x30000 px; a page is at most 720x10240; not shown"}));
    ASSERT_TRUE(listed.found_image_size("btn_start"));
    EXPECT_EQ(listed.found_image_size("btn_start")->h, 110);
    EXPECT_EQ(listed.image_size_problem("btn_start", {400, 110}), "");
    EXPECT_EQ(listed.image_size_problem("btn_start", {721, 110}),
              "721x110 px; an image off the page is at most 720x1280; not shown");
    // An image of no role is held to the most pixels any image may have.
    EXPECT_EQ(listed.image_size_problem("unknown", {5000, 5000}), "5000x5000 pixels is too large to load");

    // The header read from bytes, as the page hands them over.
    const std::string header = testing_support::png_header_bytes(720, 200);
    const auto bytes = reinterpret_cast<const unsigned char*>(header.data());
    ASSERT_GE(header.size(), content::png_header_bytes);
    const content::PngHeader parsed = content::parse_png_header(bytes, content::png_header_bytes);
    ASSERT_TRUE(parsed.size);
    EXPECT_EQ(parsed.size->w, 720);
    EXPECT_EQ(parsed.size->h, 200);
    EXPECT_EQ(content::parse_png_header(bytes, content::png_header_bytes - 1).problem, "not a PNG image");
    EXPECT_EQ(content::parse_png_header(reinterpret_cast<const unsigned char*>("GIF89a and more than enough bytes"), 33).problem,
              "not a PNG image");
}

// A response longer than any PNG of the size its header gives is not read on.
TEST(PackIndex, APngOfASizeHasAtMostItsPixelsStoredAtTheDeepestFormatAndAMebibyte) {
    EXPECT_EQ(content::png_bytes_at_most({1, 1}), 9u + (1u << 20));
    EXPECT_EQ(content::png_bytes_at_most({720, 200}), 200u * (1 + 8 * 720) + (1u << 20));
    // The largest page: about 60 MB.
    EXPECT_LT(content::png_bytes_at_most({720, 10240}), 61u * 1000 * 1000);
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
    index.sounds = {{1, "1"}, {101, "1-1"}};
    index.sound_lengths = {{1, {251007, 44100}}, {101, {250000, 44100}}};
    const content::PackIndex back = content::parse_pack_index(content::write_pack_index(index));
    EXPECT_EQ(back.text_slices, index.text_slices);
    EXPECT_EQ(back.image_files, index.image_files);
    EXPECT_EQ(back.sound_forms, index.sound_forms);
    EXPECT_EQ(back.probe_frames, 2000);
    EXPECT_EQ(back.probe_rate, 8000);
    EXPECT_EQ(back.pieces, index.pieces);
    EXPECT_EQ(back.sounds, index.sounds);
    EXPECT_EQ(back.sound_lengths, index.sound_lengths);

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
        "pieces 5-1 8000 1 100\n"                     // 15: a piece's name
        "sound 101 1-0\n"                             // 16
        "sound 102 1-1 200 8000\n"                    // 17: with its piece's length
        "sound 103 1-../1 200 8000\n"                 // 18: a piece's name that is not plain
        "sound 104 1-1 200\n"                         // 19: a length without its rate
        "sound 102 1-1\n";                            // 20: the same id again, its length unknown
    std::vector<int> bad;
    const content::PackIndex read = content::parse_pack_index(text, &bad);
    EXPECT_EQ(bad, (std::vector<int>{2, 3, 5, 6, 8, 9, 10, 12, 13, 14, 15, 18, 19}));
    EXPECT_EQ(read.sound_lengths.count(102), 0u);
    EXPECT_EQ(read.texts, (std::vector<std::string>{"titles.txt"}));
    EXPECT_EQ(read.image_files.size(), 1u);
    EXPECT_EQ(read.pieces.size(), 1u);
    EXPECT_EQ(read.sounds.at(101), "1-0");
}

}  // namespace
