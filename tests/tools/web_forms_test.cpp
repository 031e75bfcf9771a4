// hadith-web-pack --web-forms: a small pack's images as lossless WebP with
// the PNG's very pixels (in their bundles or alone), its text files in one
// bundle, each recitation cut at its segments into pieces that together are
// the whole of it (a gap between segments a piece of its own), in Ogg Vorbis
// and FLAC, each decoding to the frames the index gives (FLAC to the very
// samples); a segment whose samples are not in its recitation stays a sound
// of its own; a PNG that cannot be decoded is refused in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <sndfile.h>

#include "content/pack_index.h"
#include "content/pack_words.h"
#include "e2e/run_binary.h"
#include "support/app_harness.h"
#include "support/files.h"
#include "support/png_bytes.h"
#include "web_forms.h"

namespace {

namespace fs = std::filesystem;

using testing_support::read;
using testing_support::write;

// A recording of `frames` 16-bit samples at 8 kHz, each from `sample(k)`.
template <typename F>
void write_wav(const fs::path& path, long long frames, F sample) {
    fs::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> data(static_cast<std::size_t>(frames));
    for (long long k = 0; k < frames; ++k) data[static_cast<std::size_t>(k)] = sample(k);
    sf_writef_short(f, data.data(), frames);
    sf_close(f);
}

// The samples of a sound file as libsndfile decodes them.
std::vector<short> samples_of(const fs::path& path, int* rate = nullptr) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<short> data(static_cast<std::size_t>(info.frames * info.channels));
    data.resize(static_cast<std::size_t>(sf_readf_short(f, data.data(), info.frames) * info.channels));
    sf_close(f);
    if (rate) *rate = info.samplerate;
    return data;
}

short tone(long long k) { return static_cast<short>(9000 * std::sin(k * 0.05) + 300 * std::sin(k * 0.31)); }

// A pack with the app's text files, images of every kind the bundles take,
// recitation 3 (segments 301 and 302 with a gap between them, 302 not at
// the end) and recitation 4, whose segment 401 is not cut from it.
void write_pack(const fs::path& pack) {
    write(pack / "titles.txt", "one\n");
    write(pack / "edition.txt", "An edition\n");
    write(pack / content::hadith_words_file(3), "the words of hadith 3\n");
    for (const char* screen : {"menu", "reader", "intro", "contact"}) {
        write(pack / "layouts" / (std::string(screen) + ".layout"),
              std::string("# a layout\n") + (std::string(screen) == "menu" ? "menu_title 0 0\n" : "btn_menu 0 0\n"));
    }
    testing_support::PngKind rgba;
    rgba.colour_type = 6;
    write(pack / "images/menu_title.png", testing_support::png_bytes(40, 20, rgba));
    write(pack / "images/btn_menu.png", testing_support::png_bytes(30, 10));
    write(pack / "images/tool_tip_loop.png", testing_support::png_bytes(20, 10, rgba));
    write(pack / "images/highlight301.png", testing_support::png_bytes(720, 30, rgba));
    testing_support::PngKind palette;
    palette.colour_type = 3;
    write(pack / "images/hadith3_ar.png", testing_support::png_bytes(720, 900, palette));
    write_wav(pack / "sounds/3.wav", 9000, tone);
    write_wav(pack / "sounds/301.wav", 3000, [](long long k) { return tone(k + 1000); });
    write_wav(pack / "sounds/302.wav", 2500, [](long long k) { return tone(k + 5000); });
    write_wav(pack / "sounds/4.wav", 4000, tone);
    write_wav(pack / "sounds/401.wav", 1000, [](long long k) { return static_cast<short>(k * 7); });
}

e2e::RunResult web_forms(const fs::path& dir, const fs::path& pack, const fs::path& out) {
    return e2e::run_program(HADITH_WEB_PACK_BIN, {"--web-forms", pack.string(), out.string()}, {},
                            dir.string(), 120);
}

TEST(WebForms, ImagesTextsAndSoundsInTheFormsAPhoneFetches) {
    testing_support::TempDir dir;
    const fs::path pack = fs::path(dir.path()) / "pack", out = fs::path(dir.path()) / "site";
    write_pack(pack);
    const e2e::RunResult r = web_forms(dir.path(), pack, out);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<int> bad;
    const content::PackIndex index = content::parse_pack_index(read(out / content::pack_index_file), &bad);
    EXPECT_TRUE(bad.empty());

    // Texts: each a slice of its bundle, byte for byte, the words in the
    // later one; no copy beside them.
    ASSERT_EQ(index.later, std::vector<std::string>{content::hadith_words_file(3)});
    EXPECT_EQ(index.text_slices.at(index.later[0]).file, "later.bundle");
    ASSERT_EQ(index.text_slices.size(), index.texts.size() + 1);
    std::vector<std::string> all = index.texts;
    all.push_back(index.later[0]);
    for (const std::string& file : all) {
        const content::PackSlice& s = index.text_slices.at(file);
        EXPECT_EQ(read(out / s.file).substr(static_cast<std::size_t>(s.offset), static_cast<std::size_t>(s.length)),
                  read(pack / file))
            << file;
        EXPECT_FALSE(fs::exists(out / file)) << file;
    }

    // Images: the menu's in the menu's bundle, the reader's in the
    // reader's, a small one of no layout in the interface's, the overlay and
    // the page alone; each the PNG's pixels.
    const std::map<std::string, std::string> where = {{"menu_title", "images/menu.bundle"},
                                                      {"btn_menu", "images/reader.bundle"},
                                                      {"tool_tip_loop", "images/interface.bundle"},
                                                      {"highlight301", "images/highlight301.webp"},
                                                      {"hadith3_ar", "images/hadith3_ar.webp"}};
    for (const auto& [name, file] : where) {
        ASSERT_EQ(index.image_files.count(name), 1u) << name;
        const content::PackSlice& s = index.image_files.at(name);
        EXPECT_EQ(s.file, file) << name;
        std::string webp = read(out / s.file);
        if (s.offset >= 0) webp = webp.substr(static_cast<std::size_t>(s.offset), static_cast<std::size_t>(s.length));
        webforms::Rgba png, decoded;
        std::string why;
        ASSERT_TRUE(webforms::decode_png(pack / ("images/" + name + ".png"), png, why)) << why;
        ASSERT_TRUE(webforms::decode_webp(webp, decoded)) << name;
        EXPECT_EQ(decoded.width, png.width);
        EXPECT_EQ(decoded.height, png.height);
        EXPECT_TRUE(decoded.pixels == png.pixels) << name << ": not the PNG's pixels";
        EXPECT_FALSE(fs::exists(out / ("images/" + name + ".png"))) << name;
    }

    // Recitation 3: 301, the gap after it, 302 and the rest, in that order,
    // the whole of it; 4 whole, 401 its own.
    EXPECT_EQ(index.sound_forms, (std::vector<std::string>{"ogg", "flac"}));
    ASSERT_EQ(index.pieces.count("3"), 1u);
    EXPECT_EQ(index.pieces.at("3").frames, (std::vector<long long>{1000, 3000, 1000, 2500, 1500}));
    EXPECT_EQ(index.sounds.at(3), "3");
    EXPECT_EQ(index.sounds.at(301), "3-1");
    EXPECT_EQ(index.sounds.at(302), "3-3");
    EXPECT_EQ(index.sounds.at(4), "4");
    EXPECT_EQ(index.sounds.at(401), "401");
    EXPECT_EQ(index.pieces.at("401").frames, (std::vector<long long>{1000}));
    // Each sound's length is its pieces': the recitation's all of them, a segment's its own.
    EXPECT_EQ(index.sound_lengths, (std::map<int, content::SoundLength>{
                                       {3, {9000, 8000}}, {301, {3000, 8000}}, {302, {2500, 8000}},
                                       {4, {4000, 8000}}, {401, {1000, 8000}}}));
    for (const auto& [name, pieces] : index.pieces) {
        const std::vector<short> source = samples_of(pack / ("sounds/" + name + ".wav"));
        long long at = 0;
        for (std::size_t k = 0; k < pieces.frames.size(); ++k) {
            const std::string base = "sounds/" + name + "-" + std::to_string(k);
            int rate = 0;
            const std::vector<short> flac = samples_of(out / (base + ".flac"), &rate);
            EXPECT_EQ(rate, 8000);
            EXPECT_EQ(flac, std::vector<short>(source.begin() + at, source.begin() + at + pieces.frames[k])) << base;
            EXPECT_EQ(static_cast<long long>(samples_of(out / (base + ".ogg")).size()), pieces.frames[k]) << base;
            at += pieces.frames[k];
        }
        EXPECT_EQ(at, static_cast<long long>(source.size())) << name << ": the pieces are not the whole";
    }
    EXPECT_EQ(static_cast<long long>(samples_of(out / "sounds/probe.ogg").size()), index.probe_frames);
    EXPECT_EQ(index.probe_rate, 8000);
    EXPECT_FALSE(fs::exists(out / "sounds/3.wav"));
    EXPECT_FALSE(fs::exists(out / "sounds/301.wav"));
}

TEST(WebForms, AnImageThatCannotBeDecodedIsRefusedInOneLine) {
    testing_support::TempDir dir;
    const fs::path pack = fs::path(dir.path()) / "pack", out = fs::path(dir.path()) / "site";
    write_pack(pack);
    // A header that says 8 x 8 and no pixels after it.
    write(pack / "images/btn_menu.png", testing_support::png_header_bytes(8, 8));
    const e2e::RunResult r = web_forms(dir.path(), pack, out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("images/btn_menu.png: cannot be decoded"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST(WebForms, AVorbisQualityOutOfItsRangeIsRefusedInOneLine) {
    testing_support::TempDir dir;
    const fs::path pack = fs::path(dir.path()) / "pack", out = fs::path(dir.path()) / "site";
    write_pack(pack);
    const e2e::RunResult r = e2e::run_program(
        HADITH_WEB_PACK_BIN, {"--web-forms", "--vorbis-quality", "2", pack.string(), out.string()}, {}, dir.path(), 60);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "hadith-web-pack: --vorbis-quality '2' is not a number from -0.1 to 1\n");
    EXPECT_FALSE(fs::exists(out));
    // A quality heard: a higher one makes larger pieces of the same length.
    ASSERT_EQ(e2e::run_program(HADITH_WEB_PACK_BIN, {"--web-forms", "--vorbis-quality", "0.9", pack.string(),
                                                     out.string()}, {}, dir.path(), 60).exit_code, 0);
    const auto high = fs::file_size(out / "sounds/3-1.ogg");
    ASSERT_EQ(web_forms(dir.path(), pack, out).exit_code, 0);
    EXPECT_GT(high, fs::file_size(out / "sounds/3-1.ogg"));
}

}  // namespace
