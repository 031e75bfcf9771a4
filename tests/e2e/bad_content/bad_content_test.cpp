// Runs the real binary over broken copies of the demo pack, and with bad
// command lines and scripts: a run either goes on, saying each problem once,
// or ends at once with one clear line and a non-zero exit; never a crash or a hang.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <csignal>
#include <sys/stat.h>

#include "content/content_pack.h"
#include "content/image_sizes_ahead.h"
#include "e2e/run_binary.h"
#include "e2e/shot_reader.h"
#include "support/app_harness.h"
#include "support/png_bytes.h"
#include "support/wav_bytes.h"

#ifndef HADITH_READER_BIN
#define HADITH_READER_BIN ""
#endif

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Every run is bounded: a run still going after this counts as a hang.
constexpr int run_timeout_seconds = 20;

const std::string demo = HADITH_DEMO_CONTENT;

// The binary under test; HADITH_E2E_READER picks another build of it (one
// with sanitizers, say) for a run by hand.
std::string reader_binary() {
    const char* chosen = std::getenv("HADITH_E2E_READER");
    return chosen && *chosen ? chosen : HADITH_READER_BIN;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::error_code ec;
    fs::remove(path, ec);
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xff);
    return out;
}

using testing_support::be32;

// A valid grey PNG of the given size.
std::string grey_png(int w, int h) { return testing_support::png_bytes(w, h); }

// A PNG whose header claims 16384 x 16384 pixels. The app must refuse it by
// its header alone: a real one compresses to a few hundred kilobytes and
// decodes to gigabytes (tried by hand: 2.4 GB resident before the fix).
std::string huge_png() {
    std::string png = grey_png(16, 16);
    png.replace(16, 8, be32(16384) + be32(16384));
    return png;
}

// menu -> reader -> hadith 1 (the broken one) -> play -> swipe to hadith 2 ->
// English -> back to the list -> quit, with a shot after each step. The
// finger rests on the list button a while so that the title banner is drawn.
const std::string walk =
    "wait 2\n"
    "tap @btn_start\n"
    "wait 2\n"
    "press @btn_hadith01\n"
    "wait 20\n"
    "release @btn_hadith01\n"
    "wait 40\n"
    "shot opened\n"
    "tap @btn_play_all\n"
    "wait 30\n"
    "shot playing\n"
    "press 600 500\n"
    "move 450 500\n"
    "move 300 500\n"
    "release 300 500\n"
    "wait 40\n"
    "shot swiped\n"
    "tap @eng_trans\n"
    "wait 5\n"
    "shot english\n"
    "back\n"
    "wait 5\n"
    "shot back\n"
    "quit\n";

class BadRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (reader_binary().empty()) GTEST_SKIP() << "hadith-reader is not built";
        if (!fs::exists(demo + "/layouts/menu.layout")) GTEST_SKIP() << "no demo pack at " << demo;
        fs::create_directories(dir_.file("shots"));
        fs::create_directories(dir_.file("data"));
        // The first-use tour is over, so touches reach the controls at once.
        std::ofstream(dir_.file("data/data.ini")) << "[settings]\nloop = 0\ntool_tip = 0\n";
    }

    // A copy of the demo pack: real folders, every file a link to the good
    // one, so that a test breaks a file by writing over its link.
    std::string copy_pack() {
        const std::string root = dir_.file("pack");
        for (const auto& entry : fs::recursive_directory_iterator(demo)) {
            const fs::path to = fs::path(root) / fs::relative(entry.path(), demo);
            if (entry.is_directory()) {
                fs::create_directories(to);
            } else {
                fs::create_directories(to.parent_path());
                fs::create_symlink(entry.path(), to);
            }
        }
        return root;
    }

    e2e::RunResult run(const std::vector<std::string>& args, const std::string& script = "") {
        std::vector<std::string> all = args;
        if (!script.empty()) {
            std::ofstream(dir_.file("run.script")) << script;
            all.insert(all.end(), {"--script", dir_.file("run.script"), "--shots", dir_.file("shots")});
        }
        const std::map<std::string, std::string> env = {
            {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", dir_.file("audio.raw")}};
        return e2e::run_program(reader_binary(), all, env, dir_.path(), run_timeout_seconds);
    }

    e2e::RunResult run_pack(const std::string& pack, const std::string& script) {
        return run({"--content", pack, "--data-dir", dir_.file("data")}, script);
    }

    e2e::Shot shot(const std::string& name) {
        std::string error;
        return e2e::read_shot(dir_.file("shots/" + name + ".json"), error);
    }

    TempDir dir_;
};

// What the app printed, without the disk audio driver's own announcement.
std::vector<std::string> message_lines(const std::string& err) {
    std::vector<std::string> out;
    for (const std::string& line : e2e::lines_of(err)) {
        if (line.rfind("CRITICAL:", 0) != 0) out.push_back(line);
    }
    return out;
}

// The kinds of the shot's active page parts (hadithNN_..._ar or _en).
std::vector<std::string> page_parts(const e2e::Shot& shot) {
    static const std::regex part("hadith\\d\\d(_pg\\d)?_(ar|en)");
    std::vector<std::string> out;
    for (const e2e::ShotElement& e : shot.elements) {
        if (e.active && std::regex_match(e.kind, part)) out.push_back(e.kind);
    }
    return out;
}

// Whether the shot holds an element, active or not, whose kind matches.
bool has_element_like(const e2e::Shot& shot, const std::regex& kind) {
    for (const e2e::ShotElement& e : shot.elements) {
        if (std::regex_match(e.kind, kind)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Broken packs on which the app goes on.

struct Breakage {
    const char* name;
    // Breaks the pack copy at the given root.
    std::function<void(const std::string&)> apply;
    // Found in one of the lines printed; empty when the app may say nothing.
    const char* message;
    bool sound_plays;  // whether hadith 1's recitation can be heard
};

std::string demo_file(const std::string& name) { return slurp(demo + "/" + name); }

// A WAV file of `frames` frames of silence whose header says `rate` and `channels`.
std::string wav_with(std::uint32_t rate, std::uint16_t channels, std::uint32_t frames) {
    return testing_support::wav_bytes(rate, channels, frames, frames);
}

// A FIFO without a writer in a file's place.
void make_fifo(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

const Breakage breakages[] = {
    {"MissingPageImage",
     [](const std::string& p) {
         fs::remove(p + "/images/hadith01_ar.png");
         fs::remove(p + "/images/hadith02_pg1_en.png");
     },
     "images/hadith01_ar.png", true},
    {"TruncatedPng",
     [](const std::string& p) { write_file(p + "/images/hadith01_ar.png", demo_file("images/hadith01_ar.png").substr(0, 100)); },
     "images/hadith01_ar.png: cannot be decoded (the file ends before its image does); not shown", true},
    {"PngHeaderThenGarbage",
     [](const std::string& p) {
         write_file(p + "/images/hadith01_ar.png", demo_file("images/hadith01_ar.png").substr(0, 33) + random_bytes(5000, 1));
     },
     "images/hadith01_ar.png: cannot be decoded (", true},
    // A page of the wrong width is drawn as it is, and said.
    {"PageSevenHundredWide", [](const std::string& p) { write_file(p + "/images/hadith01_ar.png", grey_png(700, 1050)); },
     "images/hadith01_ar.png: 700 px wide; a page is 720", true},
    // Narrower than half the screen, it does not reach the probe point by its picture.
    {"PageThreeHundredWide", [](const std::string& p) { write_file(p + "/images/hadith01_ar.png", grey_png(300, 1050)); },
     "images/hadith01_ar.png: 300 px wide", true},
    // A small file that would decode to a gigabyte.
    {"HugePage", [](const std::string& p) { write_file(p + "/images/hadith01_ar.png", huge_png()); },
     "images/hadith01_ar.png: 16384x16384 px; a page is at most 720x10240; not shown", true},
    {"MissingSound",
     [](const std::string& p) {
         fs::remove(p + "/sounds/1.wav");
         fs::remove(p + "/sounds/101.wav");
     },
     "sounds/1", false},
    {"TruncatedSound", [](const std::string& p) { write_file(p + "/sounds/1.wav", demo_file("sounds/1.wav").substr(0, 30)); },
     "sounds/1.wav: ", false},
    {"UndecodableSound",
     [](const std::string& p) { write_file(p + "/sounds/1.wav", "RIFF\x10\0\0\0WAVEjunk" + random_bytes(20000, 2)); },
     "sounds/1.wav: ", false},
    {"EmptyTitles", [](const std::string& p) { write_file(p + "/titles.txt", ""); }, "titles.txt", true},
    {"OverlongTitles",
     [](const std::string& p) {
         // Title 1, the one the walk's banner shows, is binary bytes and then a huge line.
         std::string binary = random_bytes(3000, 3);
         for (char& c : binary) c = c == '\n' ? 'x' : c;
         std::string text = binary + std::string(200000, 'A') + "\n";
         for (int i = 0; i < 10000; ++i) text += "Title " + std::to_string(i) + "#second line\n";
         write_file(p + "/titles.txt", text);
     },
     "titles.txt", true},
    {"BadLayoutLines",
     [](const std::string& p) {
         write_file(p + "/layouts/reader.layout", "garbage line here\nbtn_x 1e400 3\n" + random_bytes(300, 4) + "\n" +
                                                      demo_file("layouts/reader.layout") + "base nan nan\n");
     },
     "layouts/reader.layout: line 1", true},
    {"BinaryLayout",
     [](const std::string& p) {
         std::string junk;
         for (int i = 0; i < 5000; ++i) junk += "\x01\xfe junk " + std::to_string(i) + "\n";
         write_file(p + "/layouts/intro.layout", junk);
     },
     "layouts/intro.layout", true},
    {"MissingIntroLayout", [](const std::string& p) { fs::remove(p + "/layouts/intro.layout"); }, "layouts/intro.layout",
     true},
    // The fonts only draw the list's title banner: without them the app still works.
    {"MissingFonts", [](const std::string& p) { fs::remove_all(p + "/fonts"); }, "font", true},
    {"UndecodableFonts",
     [](const std::string& p) {
         write_file(p + "/fonts/heading.ttf", random_bytes(3000, 5));
         write_file(p + "/fonts/small.ttf", demo_file("fonts/small.ttf").substr(0, 100));
     },
     "font", true},
    // FIFOs without a writer, anywhere in a pack: never waited on, named for what they are.
    {"FifoAmongTheImages", [](const std::string& p) { make_fifo(p + "/images/zz_unused.png"); }, "", true},
    {"FifoForAPage", [](const std::string& p) { make_fifo(p + "/images/hadith01_ar.png"); },
     "images/hadith01_ar.png: a FIFO", true},
    {"FifoForTheHeadingFont", [](const std::string& p) { make_fifo(p + "/fonts/heading.ttf"); }, "heading.ttf: a FIFO",
     true},
    {"FifoForARecitation", [](const std::string& p) { make_fifo(p + "/sounds/1.wav"); }, "sounds/1.wav: a FIFO", false},
    {"FifoForTheTitles", [](const std::string& p) { make_fifo(p + "/titles.txt"); }, "titles.txt: a FIFO", true},
    {"CatalogueNumberPastADouble", [](const std::string& p) { write_file(p + "/catalogue.json", "{\"format\":1e400}"); },
     "catalogue.json: not JSON the app can read (a number out of range); the built-in catalogue is used", true},
    {"TitleWithANulByte",
     [](const std::string& p) {
         std::string titles = demo_file("titles.txt");
         write_file(p + "/titles.txt", titles.insert(3, std::string(1, '\0')));
     },
     "titles.txt: title 1 is not UTF-8 text", true},
        // Sounds whose headers break the bounds are said and stay silent, before
    // the player resamples hours of audio from them.
    {"RecitationAtOneHertz", [](const std::string& p) { write_file(p + "/sounds/1.wav", wav_with(1, 1, 20000)); },
     "sounds/1.wav: a rate of 1 Hz; a sound's is 8000 to 192000 Hz; not played", false},
    {"RecitationAtTwoGigahertz",
     [](const std::string& p) { write_file(p + "/sounds/1.wav", wav_with(2147483647u, 1, 8000)); },
     "sounds/1.wav: a rate of 2147483647 Hz", false},
    {"RecitationOfNoFrames", [](const std::string& p) { write_file(p + "/sounds/1.wav", wav_with(8000, 1, 0)); },
     "sounds/1.wav: no samples; not played", false},
    {"RecitationFarLongerThanItsHadith",
     [](const std::string& p) { write_file(p + "/sounds/1.wav", wav_with(8000, 1, 8000 * 120)); },
     "sounds/1.wav: its header says 120.00 s; it may last at most 48 s; not played", false},
    // A small file whose header claims a page no phone could hold.
    {"PageSixtyThousandHigh",
     [](const std::string& p) {
         std::string png = grey_png(16, 16);
         write_file(p + "/images/hadith01_ar.png", png.replace(16, 8, be32(720) + be32(60000)));
     },
     "images/hadith01_ar.png: 720x60000 px; a page is at most 720x10240; not shown", true},
    {"LayoutOfEightyThousandElements",
     [](const std::string& p) {
         std::string text = demo_file("layouts/reader.layout");
         // Off the screen, so that the elements kept cost no drawing.
         for (int i = 0; i < 80000; ++i) text += "base 0 5000\n";
         write_file(p + "/layouts/reader.layout", text);
     },
     "layouts/reader.layout: more than 256 elements; the last 79805 are left out", true},
};

void PrintTo(const Breakage& b, std::ostream* os) { *os << b.name; }

class BrokenPackRun : public BadRun, public ::testing::WithParamInterface<Breakage> {};

TEST_P(BrokenPackRun, WalksThroughTheBrokenHadithSayingEachProblemOnce) {
    const Breakage& b = GetParam();
    const std::string pack = copy_pack();
    b.apply(pack);
    const e2e::RunResult r = run_pack(pack, walk);
    ASSERT_EQ(r.exit_code, 0) << r.err;

    // One line per problem, each said once, not every frame.
    const std::vector<std::string> lines = message_lines(r.err);
    std::set<std::string> seen;
    for (const std::string& line : lines) EXPECT_TRUE(seen.insert(line).second) << "said twice: " << line;
    EXPECT_LE(lines.size(), 16u) << r.err;
    if (*b.message) {
        bool said = false;
        for (const std::string& line : lines) said |= line.find(b.message) != std::string::npos;
        EXPECT_TRUE(said) << "expected a line naming '" << b.message << "':\n" << r.err;
    }

    const e2e::Shot opened = shot("opened"), playing = shot("playing"), swiped = shot("swiped");
    const e2e::Shot english = shot("english"), back = shot("back");
    EXPECT_EQ(opened.value("hadith"), 1) << opened.screen;
    EXPECT_EQ(playing.value("audio_playing"), 1);
    const bool heard = playing.sound_playing && playing.sound_id == 1;
    EXPECT_EQ(heard, b.sound_plays) << "playing " << playing.sound_playing << ", sound " << playing.sound_id;
    EXPECT_EQ(swiped.value("hadith"), 2);
    EXPECT_EQ(english.value("hadith"), 2);
    EXPECT_EQ(back.screen, "reader");
    EXPECT_EQ(back.value("hadith"), 0);

    // Whatever its image, a page stops where it should and goes when it should:
    // hadith 1 rests at x = 0 and has gone after the swipe, and nothing of a
    // page is left on the list.
    const e2e::ShotElement* first = opened.first("hadith01_ar");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, 0);
    for (const std::string& part : page_parts(swiped)) EXPECT_EQ(part.rfind("hadith02_", 0), 0u) << part;
    for (const std::string& part : page_parts(english)) EXPECT_EQ(part.rfind("hadith02_", 0), 0u) << part;
    EXPECT_FALSE(page_parts(english).empty());
    EXPECT_TRUE(page_parts(back).empty()) << page_parts(back).front();
}

INSTANTIATE_TEST_SUITE_P(Packs, BrokenPackRun, ::testing::ValuesIn(breakages),
                         [](const ::testing::TestParamInfo<Breakage>& info) { return std::string(info.param.name); });

// A narrow page's element spans the screen, so the probe point finds it.
TEST_F(BadRun, NarrowPageSpansTheScreen) {
    const std::string pack = copy_pack();
    write_file(pack + "/images/hadith01_ar.png", grey_png(300, 1050));
    const e2e::RunResult r = run_pack(pack, "tap @btn_start\nwait 2\ntap @btn_hadith01\nwait 40\nshot opened\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const e2e::Shot opened = shot("opened");
    const e2e::ShotElement* page = opened.first("hadith01_ar");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->width, 720);
}

// Segment stepping over missing overlays and segment sounds: silent, nothing
// drawn, each said once, and no overlay left behind by the swipe or the list.
TEST_F(BadRun, SegmentsWithoutOverlaysOrSoundsStepSilently) {
    const std::string pack = copy_pack();
    for (const char* gone : {"images/highlight101.png", "images/highlight102.png", "images/highlight201.png",
                             "sounds/101.wav", "sounds/102.wav"})
        fs::remove(pack + "/" + gone);
    const e2e::RunResult r = run_pack(pack,
                                      "tap @btn_start\nwait 2\ntap @btn_hadith01\nwait 40\n"
                                      "tap @btn_play_next\nwait 20\ntap @btn_play_next\nwait 20\n"
                                      "tap @btn_play_previous\nwait 20\nshot stepped\n"
                                      "press 600 500\nmove 300 500\nrelease 300 500\nwait 40\n"
                                      "tap @btn_play_next\nwait 20\nshot swiped\nback\nwait 5\nshot back\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> lines = message_lines(r.err);
    std::set<std::string> seen(lines.begin(), lines.end());
    EXPECT_EQ(seen.size(), lines.size()) << r.err;
    for (const char* said : {"images/highlight101.png", "images/highlight102.png", "images/highlight201.png",
                             "sounds/101", "sounds/102"}) {
        EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
    }
    const e2e::Shot stepped = shot("stepped");
    EXPECT_EQ(stepped.value("hadith"), 1);
    EXPECT_TRUE(stepped.first("highlight101")) << "the overlay element still exists";
    EXPECT_FALSE(has_element_like(shot("swiped"), std::regex("highlight1\\d\\d")));
    EXPECT_FALSE(has_element_like(shot("back"), std::regex("highlight\\d+")));
}

// ---------------------------------------------------------------------------
// Packs on which the app cannot go on, and a pack on which the walk cannot.

TEST_F(BadRun, UnusablePacksEndWithOneLine) {
    const std::string file = dir_.file("a-file");
    std::ofstream(file) << "not a folder\n";
    fs::create_directories(dir_.file("empty"));
    const std::string no_menu = copy_pack();
    fs::remove(no_menu + "/layouts/menu.layout");
    fs::create_directories(dir_.file("menu-folder/layouts/menu.layout"));
    for (const std::string& pack : {file, dir_.file("empty"), no_menu, dir_.file("menu-folder")}) {
        const e2e::RunResult r = run_pack(pack, walk);
        EXPECT_EQ(r.exit_code, 1) << pack << "\n" << r.err;
        const std::vector<std::string> lines = message_lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << pack << "\n" << r.err;
        EXPECT_NE(lines[0].find("layouts/menu.layout"), std::string::npos) << lines[0];
    }
}

// A menu layout of nothing but bad lines: its lines are said, then why the app ends.
TEST_F(BadRun, MenuLayoutWithoutElementsEndsTheRun) {
    for (const std::string& text : {std::string(), "\x01\x02\xff junk\nbtn_start x y\n" + random_bytes(500, 6)}) {
        const std::string pack = copy_pack();
        write_file(pack + "/layouts/menu.layout", text);
        const e2e::RunResult r = run_pack(pack, walk);
        EXPECT_EQ(r.exit_code, 1) << r.err;
        const std::vector<std::string> lines = message_lines(r.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_LE(lines.size(), 12u) << r.err;
        EXPECT_NE(lines.back().find("layouts/menu.layout holds no element"), std::string::npos) << r.err;
        fs::remove_all(pack);
    }
}

// Without the reader's layout the menu still works, but there is no list to
// pick a hadith from: the walk stops there with its reason.
TEST_F(BadRun, MissingReaderLayoutStopsTheWalkAtTheList) {
    const std::string pack = copy_pack();
    fs::remove(pack + "/layouts/reader.layout");
    const e2e::RunResult r = run_pack(pack, walk);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    const std::string err = r.err;
    EXPECT_NE(err.find("layouts/reader.layout: missing"), std::string::npos) << err;
    EXPECT_NE(err.find("no active element 'btn_hadith01' on screen 'reader'"), std::string::npos) << err;
    EXPECT_LE(message_lines(err).size(), 3u) << err;
}

// A damaged data.ini loses nothing it still holds: the favourites before the
// damage are read, and marking one more keeps them, with the old file kept.
TEST_F(BadRun, ADamagedSettingsFileKeepsItsFavouritesAndIsKeptBesideTheNewOne) {
    const std::string damaged = "[settings]\nloop=0\ntool_tip=0\n[favourites]\nfav5=1\nfav7=1\n" + std::string(1, '\0');
    write_file(dir_.file("data/data.ini"), damaged);
    const e2e::RunResult r = run_pack(demo,
                                      "wait 2\ntap @btn_start\nwait 2\ntap @btn_hadith01\nwait 40\n"
                                      "tap @btn_favourite\nwait 5\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> lines = message_lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_NE(lines[0].find("data.ini: line 7 holds a NUL byte; the settings before it are read"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("is kept as " + dir_.file("data/data.ini.bad")), std::string::npos) << lines[1];
    EXPECT_EQ(slurp(dir_.file("data/data.ini.bad")), damaged);
    const std::string saved = slurp(dir_.file("data/data.ini"));
    for (const char* kept : {"fav1 = 1", "fav5 = 1", "fav7 = 1"}) EXPECT_NE(saved.find(kept), std::string::npos) << saved;
}

// A scripted run told to stop from outside did not do what its script says:
// it ends non-zero and says at which line it stopped.
TEST_F(BadRun, AScriptedRunStoppedBySignalSaysWhereAndEndsNonZero) {
    std::ofstream(dir_.file("run.script")) << "wait 2\nshot started\nwait 30000\nshot never\n";
    const std::map<std::string, std::string> env = {
        {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", dir_.file("audio.raw")}};
    for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        fs::remove(dir_.file("shots/started.json"));
        bool sent = false;
        const e2e::RunResult r = e2e::run_program(
            reader_binary(),
            // Every step run: a still screen's wait would otherwise be slept
            // through at once, and the run would end before the signal.
            {"--content", demo, "--data-dir", dir_.file("data"), "--script", dir_.file("run.script"), "--shots",
             dir_.file("shots"), "--every-step"},
            env, dir_.path(), run_timeout_seconds, [&, signal = signal](int pid) {
                if (!sent && fs::exists(dir_.file("shots/started.json"))) sent = ::kill(pid, signal) == 0;
            });
        ASSERT_TRUE(sent) << r.err;
        EXPECT_EQ(r.exit_code, 128 + signal) << r.err;
        const std::vector<std::string> lines = message_lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_NE(lines[0].find(std::string("run.script: stopped by ") + name + " at line 3, before its end"),
                  std::string::npos)
            << lines[0];
        EXPECT_FALSE(fs::exists(dir_.file("shots/never.json")));
    }
}

// ---------------------------------------------------------------------------
// Bad command lines and scripts: one line, a non-zero exit, at once.

std::string repeated(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

struct BadInvocation {
    const char* name;
    std::vector<std::string> args;  // "@data" is the data folder, "@file" a plain file, "@dir" a folder
    std::string script;             // written to a file and given with --script when not empty
    int exit_code;
    const char* message;
};

const BadInvocation bad_invocations[] = {
    {"UnknownOption", {"--frobnicate"}, "", 2, "unknown option '--frobnicate'"},
    {"MissingValue", {"--data-dir"}, "", 2, "--data-dir needs a folder"},
    {"SizeZero", {"--size", "0x0"}, "", 2, "--size needs WxH"},
    {"SizeHuge", {"--size", "99999x1"}, "", 2, "--size needs WxH"},
    {"SizeNegative", {"--size", "-5x100"}, "", 2, "--size needs WxH"},
    {"DataDirIsAFile", {"--data-dir", "@file"}, "wait 1\n", 1, "is a file, not a folder"},
    {"DataDirUnderAFile", {"--data-dir", "@file/sub"}, "wait 1\n", 1, "cannot be made"},
    {"ScriptMissing", {"--script", "@dir/none.script"}, "", 2, "cannot read script"},
    {"ScriptIsAFolder", {"--script", "@dir"}, "", 2, "cannot read script"},
    {"ScriptBinary", {}, std::string("wait 1\n\x89PNG\0\x01\x02", 14), 2, "NUL byte"},
    {"ScriptHighBytes", {}, "wait 1\n\xff\xfe\xfd 1 2\n", 2, "line 2: unknown command"},
    {"UnknownCommand", {}, "wait 1\njump 3\n", 2, "line 2: unknown command 'jump'"},
    {"MissingNumber", {}, "press 10\n", 2, "line 1: press takes X Y"},
    {"WaitWithoutNumber", {}, "wait\n", 2, "line 1: wait takes"},
    {"NegativeWait", {}, "wait -5\n", 2, "line 1: wait takes"},
    {"HugeWait", {}, "wait 99999999999999999999\n", 2, "line 1: wait takes"},
    // The longest single wait still accepted would run for hours of frames.
    {"WaitOverTheCap", {}, "wait 1000000\n", 2, "line 1: wait takes"},
    {"WaitsOverTheTotal", {}, repeated("wait 30000\n", 40), 2, "frames in all"},
    // Words of the input echoed in the message are cut short and made printable.
    {"HugeCommand", {}, std::string(500000, 'A') + "\n", 2, "line 1: unknown command 'AAAA"},
    {"ControlCodesInKind", {}, "tap @\x1b[31mred\n", 2, "line 1: '@?[31mred' is not an element kind"},
    {"HugeOption", {std::string(100000, '-')}, "", 2, "unknown option '----"},
    {"KindNotOnScreen", {}, "wait 1\ntap @btn_play_all\n", 1, "line 2: no active element 'btn_play_all' on screen 'menu'"},
    {"BadKind", {}, "tap @Btn-Start\n", 2, "line 1: '@Btn-Start' is not an element kind"},
};

void PrintTo(const BadInvocation& b, std::ostream* os) { *os << b.name; }

class BadInvocationRun : public BadRun, public ::testing::WithParamInterface<BadInvocation> {};

TEST_P(BadInvocationRun, SaysOneLineAndEndsNonZero) {
    const BadInvocation& b = GetParam();
    std::ofstream(dir_.file("plain-file")) << "a file, not a folder\n";
    std::vector<std::string> args = {"--content", demo};
    for (std::string a : b.args) {
        if (a.rfind("@file", 0) == 0) a = dir_.file("plain-file") + a.substr(5);
        if (a.rfind("@dir", 0) == 0) a = dir_.path() + a.substr(4);
        args.push_back(a);
    }
    // The data folder comes last unless the case gives its own.
    bool own_data = false;
    for (const std::string& a : b.args) own_data |= a == "--data-dir";
    if (!own_data) args.insert(args.end(), {"--data-dir", dir_.file("data")});
    const e2e::RunResult r = run(args, b.script);
    EXPECT_EQ(r.exit_code, b.exit_code) << r.err;
    const std::vector<std::string> lines = message_lines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err.substr(0, 2000);
    EXPECT_EQ(lines[0].rfind("hadith-reader: ", 0), 0u) << lines[0];
    EXPECT_LT(lines[0].size(), 400u) << lines[0].substr(0, 400);
    for (char c : lines[0]) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << lines[0];
    EXPECT_NE(lines[0].find(b.message), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Invocations, BadInvocationRun, ::testing::ValuesIn(bad_invocations),
                         [](const ::testing::TestParamInfo<BadInvocation>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The pack's own handling of the same faults, without the binary.

namespace pack_checks {

class PackOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_.file("layouts"));
        fs::create_directories(dir_.file("images"));
        for (std::string_view screen : content::ContentPack::screens)
            std::ofstream(dir_.file("layouts/" + std::string(screen) + ".layout")) << "base 0 1050\n";
        std::ofstream titles(dir_.file("titles.txt"));
        for (int n = 1; n <= 42; ++n) titles << "Hadith " << n << "\n";
    }
    TempDir dir_;
};

TEST_F(PackOnDisk, OverlongTitleIsCutOnACharacterBoundaryAndSaidOnce) {
    // Two-byte characters from the first byte on: a cut at an odd byte count
    // would split one.
    std::string arabic;
    while (arabic.size() < 2000) arabic += "\xd8\xa7";
    std::ofstream(dir_.file("titles.txt")) << "x" << arabic << "\nHadith 2\n";
    const content::ContentPack pack(dir_.path());
    const std::string& t = pack.title(1);
    EXPECT_LE(t.size(), 512u);
    EXPECT_GT(t.size(), 400u);
    // Ends on a whole character: the last lead byte has its continuation byte.
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(t[t.size() - 2]), 0xd8);
    EXPECT_EQ(pack.title(2), "Hadith 2");
    int said = 0;
    for (const std::string& p : pack.problems()) said += p.find("title 1 is longer") != std::string::npos;
    EXPECT_EQ(said, 1);
}

TEST_F(PackOnDisk, EmptyTitlesAreSaidInOneLine) {
    std::ofstream(dir_.file("titles.txt")) << "";
    const content::ContentPack pack(dir_.path());
    ASSERT_EQ(pack.problems().size(), 1u);
    EXPECT_EQ(pack.problems()[0], "titles.txt: 42 of the 42 titles are empty");
}

TEST_F(PackOnDisk, ManyBadLayoutLinesAreCounted) {
    std::ofstream layout(dir_.file("layouts/reader.layout"));
    for (int i = 0; i < 3000; ++i) layout << "\x01\x02 junk\n";
    layout << "base 0 1050\n";
    layout.close();
    const content::ContentPack pack(dir_.path());
    std::vector<std::string> about_reader;
    for (const std::string& p : pack.problems())
        if (p.rfind("layouts/reader.layout", 0) == 0) about_reader.push_back(p);
    ASSERT_EQ(about_reader.size(), 11u);
    EXPECT_EQ(about_reader.back(), "layouts/reader.layout: 2990 more lines are not 'kind x y'");
    // The good line is still read.
    ASSERT_NE(pack.layout("reader"), nullptr);
    ASSERT_EQ(pack.layout("reader")->entries.size(), 1u);
}

TEST_F(PackOnDisk, PageSizeStandsInForAMissingImageAndWidensANarrowOne) {
    write_file(dir_.file("images/hadith03_ar.png"), grey_png(700, 20));
    write_file(dir_.file("images/hadith05_ar.png"), grey_png(900, 30));
    write_file(dir_.file("images/btn_menu.png"), grey_png(100, 40));
    content::ContentPack pack(dir_.path());
    for (const char* page : {"hadith01_ar", "hadith03_ar", "hadith05_ar"}) pack.set_page_size(page, {720, 1050});
    auto size_of = [&](const std::string& image) {
        const auto s = pack.image_size(image);
        return s ? std::to_string(s->w) + "x" + std::to_string(s->h) : std::string("none");
    };
    // Missing: the page's size for the scene, nothing as found, said once.
    EXPECT_EQ(size_of("hadith01_ar"), "720x1050");
    EXPECT_EQ(size_of("hadith01_ar"), "720x1050");
    EXPECT_FALSE(pack.found_image_size("hadith01_ar"));
    // Narrower: the page's width, its own height; wider: its own size. Both said.
    EXPECT_EQ(size_of("hadith03_ar"), "720x20");
    EXPECT_EQ(pack.found_image_size("hadith03_ar")->w, 700);
    EXPECT_EQ(size_of("hadith05_ar"), "900x30");
    // Not a page: as it is, and not said.
    EXPECT_EQ(size_of("btn_menu"), "100x40");
    const std::vector<std::string> expected = {"images/hadith01_ar.png: missing",
                                               "images/hadith03_ar.png: 700 px wide; a page is 720",
                                               "images/hadith05_ar.png: 900 px wide; a page is 720"};
    EXPECT_EQ(pack.problems(), expected);
}

TEST_F(PackOnDisk, ImageTooLargeToDecodeIsRefusedByItsHeader) {
    write_file(dir_.file("images/hadith01_ar.png"), huge_png());
    write_file(dir_.file("images/intro_pg1.png"), grey_png(720, 4000));
    content::ContentPack pack(dir_.path());
    EXPECT_FALSE(pack.image_size("hadith01_ar"));
    ASSERT_TRUE(pack.image_size("intro_pg1"));
    EXPECT_EQ(pack.image_size("intro_pg1")->h, 4000);
    ASSERT_EQ(pack.problems().size(), 1u);
    EXPECT_EQ(pack.problems()[0], "images/hadith01_ar.png: 16384x16384 pixels is too large to load");
}

// Read ahead on their own thread, the sizes answer as the files do, and a
// problem is still said when the image is first asked for, not before.
TEST_F(PackOnDisk, SizesReadAheadAnswerAsTheFilesDoAndProblemsWaitUntilAskedFor) {
    write_file(dir_.file("images/hadith01_ar.png"), huge_png());
    write_file(dir_.file("images/hadith03_ar.png"), grey_png(700, 20));
    write_file(dir_.file("images/btn_menu.png"), "not a picture");
    write_file(dir_.file("images/notes.txt"), "not an image file");
    const std::vector<std::string> asked = {"btn_menu", "hadith03_ar", "hadith01_ar", "notes", "missing"};

    content::ContentPack plain(dir_.path());
    content::ContentPack ahead(dir_.path());
    ahead.read_image_sizes_ahead();
    {
        content::ImageSizesAhead sizes(dir_.file("images"));
        for (int i = 0; i < 500 && !sizes.done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(sizes.done());
        ASSERT_TRUE(sizes.find("hadith03_ar") && sizes.find("hadith03_ar")->size);
        EXPECT_EQ(sizes.find("hadith03_ar")->size->w, 700);
        ASSERT_TRUE(sizes.find("btn_menu"));
        EXPECT_FALSE(sizes.find("btn_menu")->size) << "read, and no PNG";
        EXPECT_EQ(sizes.find("btn_menu")->problem, "not a PNG image");
        EXPECT_FALSE(sizes.find("notes")) << "only .png files";
        EXPECT_FALSE(sizes.find("missing"));
    }
    for (int i = 0; i < 500 && !ahead.image_sizes_read_ahead(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(ahead.image_sizes_read_ahead());
    EXPECT_TRUE(ahead.problems().empty()) << "nothing said before it is asked for";
    for (const std::string& image : asked) {
        const auto a = ahead.image_size(image), p = plain.image_size(image);
        ASSERT_EQ(a.has_value(), p.has_value()) << image;
        if (a) {
            EXPECT_EQ(std::make_pair(a->w, a->h), std::make_pair(p->w, p->h)) << image;
        }
    }
    EXPECT_EQ(ahead.problems(), plain.problems());
    EXPECT_EQ(ahead.problems().size(), 4u);
}

}  // namespace pack_checks

}  // namespace
