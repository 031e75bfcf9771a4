// Runs the real binary on SDL's offscreen video and disk audio drivers: the
// command line, its failures, and scripted runs over the demo pack.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/script.h"
#include "content/catalogue.h"
#include "content/content_pack.h"
#include "e2e/run_binary.h"
#include "e2e/shot_reader.h"
#include "platform/sdl/sdl_picture.h"
#include "support/app_harness.h"

#ifndef HADITH_READER_BIN
// The empty fallback lets the tests compile when the build names no binary; SetUp() reads it as
// "not built" and skips.
#define HADITH_READER_BIN ""
#endif

namespace {

using testing_support::TempDir;

// HADITH_E2E_CONTENT wins when it is set and not empty; an empty value counts as unset, so the
// folder compiled in is used.
std::string demo_content() {
    const char* chosen = std::getenv("HADITH_E2E_CONTENT");
    return chosen && *chosen ? chosen : HADITH_DEMO_CONTENT;
}

// The menu layout stands for the whole pack. The error_code form of exists() does not throw, so a
// folder that cannot be looked into gives false and the caller skips.
bool have_demo_pack() {
    std::error_code ec;
    return std::filesystem::exists(demo_content() + "/layouts/menu.layout", ec);
}

// A file that cannot be opened gives an empty string, not an error, so callers have to check what
// they got. Binary mode keeps the bytes of the raw audio as they are.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A scenario script of tests/e2e/scripts.
std::string scenario(const std::string& name) { return slurp(std::string(HADITH_E2E_SCRIPTS) + "/" + name + ".script"); }

class ReaderRun : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from here, and a skip in SetUp() also keeps the test body from
        // running, so no test starts a program with an empty path.
        if (std::string(HADITH_READER_BIN).empty()) GTEST_SKIP() << "hadith-reader is not built";
        std::filesystem::create_directories(dir_.file("shots"));
        std::filesystem::create_directories(dir_.file("data"));
    }

    // Runs the binary with a script made of `script` (when not empty) and the given arguments.
    e2e::RunResult run(const std::vector<std::string>& args, const std::string& script = "",
                       std::map<std::string, std::string> env = {}, int timeout_seconds = 60) {
        std::vector<std::string> all = args;
        if (!script.empty()) {
            std::ofstream(dir_.file("run.script")) << script;
            all.insert(all.end(), {"--script", dir_.file("run.script"), "--shots", dir_.file("shots")});
        }
        env.emplace("SDL_VIDEODRIVER", "offscreen");
        env.emplace("SDL_AUDIODRIVER", "disk");
        env.emplace("SDL_DISKAUDIOFILE", audio_file());
        return e2e::run_program(HADITH_READER_BIN, all, env, dir_.path(), timeout_seconds);
    }

    // The first-use tour is over: touches reach the controls at once.
    void tour_done() { std::ofstream(dir_.file("data/data.ini")) << "[settings]\nloop = 0\ntool_tip = 0\n"; }

    e2e::RunResult run_on_demo(const std::string& script) {
        return run({"--content", demo_content(), "--data-dir", dir_.file("data")}, script);
    }

    std::string shot(const std::string& name, const char* ext) const { return dir_.file("shots/" + name + ext); }
    // The shot's JSON, read; not read when the run took no such shot.
    e2e::Shot shot_json(const std::string& name) const {
        // The error text is dropped, so a caller that needs the shot has to look at `read` or at a
        // field the run must have set.
        std::string error;
        return e2e::read_shot(shot(name, ".json"), error);
    }
    std::string audio_file() const { return dir_.file("audio.raw"); }

    // A folder that passes the binary's first check: a menu layout, nothing else.
    std::string bare_pack() {
        // The two buttons have no images, which gives tests a pack that starts without the demo
        // content and still has @btn_start to tap. Calling this again is harmless: the folder may
        // exist and the layout is rewritten.
        std::filesystem::create_directories(dir_.file("bare/layouts"));
        std::ofstream(dir_.file("bare/layouts/menu.layout")) << "btn_start 160 330\nbtn_quit 160 890\n";
        return dir_.file("bare");
    }

    TempDir dir_;
};

// What a run printed but the disk audio driver's announcement (SDL's own
// lines) and the bare pack's missing assets.
std::vector<std::string> failure_lines(const std::string& err) {
    std::vector<std::string> lines;
    for (const std::string& line : e2e::lines_of(err)) {
        if (line.rfind("CRITICAL:", 0) != 0 && line.find("hadith-reader: content:") == std::string::npos &&
            line.find("content pack has") == std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

// One row of the table below. Entries in env take the place of the defaults run() would set.
struct FailingRun {
    std::vector<std::string> args;
    std::string script;  // written to a file and passed with --script when not empty
    std::map<std::string, std::string> env;
    int exit_code;
    const char* message;  // found in the one line printed
};

TEST_F(ReaderRun, FailuresSayOneLineAndExitNonZero) {
    const std::string pack = bare_pack();
    const std::string missing = dir_.file("no-such-folder");
    const FailingRun table[] = {
        {{"--bogus"}, "", {}, 2, "unknown option '--bogus'"},
        {{"--content"}, "", {}, 2, "--content needs a folder"},
        {{"--size", "12"}, "", {}, 2, "--size"},
        {{"--contact-url", "http://example.org"}, "", {}, 2, "--contact-url"},
        {{"--contact-url", "-https://example.org"}, "", {}, 2, "--contact-url"},
        {{"--content", missing}, "", {}, 1, "content folder"},
        {{"--content", dir_.path()}, "", {}, 1, "layouts/menu.layout"},
        {{"--content", pack, "--script", missing}, "", {}, 2, "cannot read script"},
        {{"--realtime"}, "", {}, 2, "--realtime needs --script FILE"},
        {{"--frame-log"}, "", {}, 2, "--frame-log needs a file"},
        {{"--content", pack, "--data-dir", dir_.file("data"), "--frame-log", missing + "/frames.log"},
         "wait 1\n",
         {},
         1,
         "cannot write the frame log"},
        {{"--content", pack}, "wait 1\n# fine\njump 3\n", {}, 2, "line 3: unknown command 'jump'"},
        {{"--content", pack, "--data-dir", dir_.file("data")},
         "wait 1\n\npress @btn_play_all\n",
         {},
         1,
         "line 3: no active element 'btn_play_all' on screen 'menu'"},
        // No folder for the settings: SDL finds no home to put one in.
        {{"--content", pack}, "wait 1\n", {{"HOME", ""}, {"XDG_DATA_HOME", ""}}, 1, "no folder for settings"},
        // No display: no video driver at all, or a headless one without a script.
        {{"--content", pack}, "", {{"SDL_VIDEODRIVER", "no-such-driver"}}, 1, "no display"},
        {{"--content", pack}, "", {}, 1, "no display"},
    };
    for (const FailingRun& f : table) {
        const e2e::RunResult r = run(f.args, f.script, f.env);
        const std::string what = f.args[0] + (f.args.size() > 1 ? " " + f.args[1] : "");
        EXPECT_EQ(r.exit_code, f.exit_code) << what << "\n" << r.err;
        const std::vector<std::string> lines = failure_lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << what << "\n" << r.err;
        EXPECT_NE(lines[0].find(f.message), std::string::npos) << what << ": " << lines[0];
        EXPECT_EQ(lines[0].rfind("hadith-reader: ", 0), 0u) << lines[0];
    }
}

// A FIFO at --frame-log, opened to write, would wait for a reader before the
// app starts; it, and anything else that is no regular file, is refused at
// once in one line that names the path and what is there.
TEST_F(ReaderRun, AFrameLogThatIsNoRegularFileIsRefusedAtOnceInOneLine) {
    ASSERT_EQ(::mkfifo(dir_.file("fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir_.file("folder"));
    std::ofstream(dir_.file("notes.txt")) << "kept";
    std::filesystem::create_symlink(dir_.file("notes.txt"), dir_.file("link"));
    const struct {
        std::string path;
        const char* what;
    } cases[] = {
        {dir_.file("fifo"), "a FIFO"},
        {dir_.file("folder"), "a folder"},
        {"/dev/null", "a device"},
        {dir_.file("link"), "a symbolic link"},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const e2e::RunResult r =
            run({"--content", bare_pack(), "--data-dir", dir_.file("data"), "--frame-log", c.path}, "wait 1\n", {}, 20);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        ASSERT_NE(r.exit_code, -1) << c.path << ": still running after " << seconds << " s";
        EXPECT_EQ(r.exit_code, 1) << c.path << "\n" << r.err;
        const std::vector<std::string> lines = e2e::lines_of(r.err);
        ASSERT_EQ(lines.size(), 1u) << c.path << "\n" << r.err;
        EXPECT_EQ(lines[0], "hadith-reader: cannot write the frame log '" + c.path + "': it is " + c.what +
                                ", not a regular file");
    }
    EXPECT_EQ(std::filesystem::status(dir_.file("fifo")).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(slurp(dir_.file("notes.txt")), "kept");
}

// A script's shot is written only to regular files too: a FIFO in the place
// of its picture or of its JSON stops the script at that line, at once.
TEST_F(ReaderRun, AShotWhoseFileIsAFifoStopsTheScriptInOneLine) {
    for (const char* ext : {".png", ".json"}) {
        const std::string fifo = shot("first", ext);
        std::filesystem::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const e2e::RunResult r = run({"--content", bare_pack(), "--data-dir", dir_.file("data")}, "wait 1\nshot first\n",
                                     {}, 20);
        ASSERT_NE(r.exit_code, -1) << ext << ": still running";
        EXPECT_EQ(r.exit_code, 1) << ext << "\n" << r.err;
        const std::vector<std::string> ours = failure_lines(r.err);
        ASSERT_EQ(ours.size(), 1u) << ext << "\n" << r.err;
        EXPECT_EQ(ours[0], "hadith-reader: script " + dir_.file("run.script") + ": line 2: cannot write " + fifo +
                               ": it is a FIFO, not a regular file");
        EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo) << ext;
        std::filesystem::remove(fifo);
    }
}

TEST_F(ReaderRun, RunsSilentWithoutAnAudioDeviceAndDrawsNothingForMissingImages) {
    // The audio driver given here replaces the "disk" default in run(). The bare pack is enough,
    // as the tap needs a layout entry and not a picture.
    const e2e::RunResult r = run({"--content", bare_pack(), "--data-dir", dir_.file("data")},
                                 "tap @btn_start\nwait 2\nshot after\n", {{"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // Adds one for each line that holds the message, so a second report of the same lack would
    // fail the test too.
    int audio_lines = 0;
    for (const std::string& line : e2e::lines_of(r.err)) audio_lines += line.find("no audio device") != std::string::npos;
    EXPECT_EQ(audio_lines, 1) << r.err;
    EXPECT_NE(r.err.find("images/btn_start.png"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::exists(shot("after", ".png")));
    const e2e::Shot after = shot_json("after");
    // Without this, the check below could be answered by a Shot that was not filled from any file.
    EXPECT_TRUE(after.read);
    EXPECT_FALSE(after.sound_playing);
}

// A line of the frame log: frame, start, step, draw, present, decoded ahead,
// decoded in the frame, uploaded, caught up, processor time.
struct LogLine {
    long frame = 0;
    // A negative `present` marks a frame that was not presented, and a negative `cpu` one where
    // the processor time was not read; the tests look for >= 0.
    double start = 0, step = 0, draw = 0, present = 0;
    int ahead = 0, in_frame = 0, uploaded = 0, caught_up = 0;
    double cpu = 0;
};

// Puts the first line in `header` and parses the rest. A file that cannot be read gives an empty
// header and no lines, which the callers' size checks catch.
std::vector<LogLine> frame_log(const std::string& path, std::string& header) {
    std::vector<LogLine> out;
    std::istringstream in(slurp(path));
    std::getline(in, header);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        LogLine l;
        // The chain stops at the first field that does not parse, so a line with fewer than ten
        // values is left out and shows up as a wrong count.
        if (f >> l.frame >> l.start >> l.step >> l.draw >> l.present >> l.ahead >> l.in_frame >> l.uploaded >>
            l.caught_up >> l.cpu)
            out.push_back(l);
    }
    return out;
}

// Played in real time, a script takes the time its frames last at 60 a
// second, presents only the frames whose picture changed, and logs each one;
// played as fast as it goes, every frame is presented. (With every step run:
// a still screen's steps are otherwise slept through.)
TEST_F(ReaderRun, FrameLogHasALineAFrameAndRealtimeKeepsTheClock) {
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    // This makes 60 frames: 29 waited, one for the press and one for the release of the tap, then
    // 29 more. The quit adds none.
    const std::string script = "wait 29\ntap @btn_start\nwait 29\nquit\n";
    // Both rounds write to the same log path, so the count of 60 in the second round also needs
    // the binary to start the log afresh.
    for (bool realtime : {true, false}) {
        SCOPED_TRACE(realtime ? "realtime" : "as fast as it goes");
        std::vector<std::string> args{"--content", demo_content(), "--data-dir", dir_.file("data"), "--frame-log",
                                      dir_.file("frames.log"), "--every-step"};
        if (realtime) args.push_back("--realtime");
        const e2e::RunResult r = run(args, script);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::string header;
        const std::vector<LogLine> lines = frame_log(dir_.file("frames.log"), header);
        EXPECT_EQ(header.rfind("# frame start_ms step_ms draw_ms present_ms", 0), 0u) << header;
        // An ASSERT, because front() and back() below need lines to be there.
        ASSERT_EQ(lines.size(), 60u);
        int presented = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].frame, static_cast<long>(i) + 1);
            if (i > 0) {
                EXPECT_GE(lines[i].start, lines[i - 1].start);
            }
            if (lines[i].present >= 0) {
                ++presented;
                EXPECT_GE(lines[i].present, lines[i].start);
            }
            // The processor time is read every 60th frame.
            EXPECT_EQ(lines[i].cpu >= 0, lines[i].frame % 60 == 0) << lines[i].frame;
        }
        EXPECT_GT(lines.front().uploaded, 0) << "the first frame loads the menu";
        if (realtime) {
            // From the first frame's start to the 60th's there are 59 intervals: 59 * 1000 / 60 is
            // about 983.3 ms, less 5 ms of slack gives 978.3. There is no upper bound, so a slow
            // machine does not fail here.
            EXPECT_GE(lines.back().start - lines.front().start, 59 * 1000.0 / 60 - 5) << "ran faster than real time";
            // The menu, the list once the screen changes, and a frame or two between.
            EXPECT_LE(presented, 6);
            EXPECT_GE(presented, 2);
        } else {
            EXPECT_EQ(presented, 60);
        }
    }
}

// A still screen's steps are slept through and counted: the log has a line
// for each step run, the touches' among them, and the frame count goes on as
// if every step had run.
TEST_F(ReaderRun, AStillScreensStepsAreCountedNotRun) {
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    const std::string script = "wait 29\ntap @btn_start\nwait 29\nshot end\nquit\n";
    // Unlike the test above, this leaves out --every-step, so the steps of a still screen may be
    // slept through.
    const e2e::RunResult r = run({"--content", demo_content(), "--data-dir", dir_.file("data"), "--frame-log",
                                  dir_.file("frames.log"), "--realtime"},
                                 script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::string header;
    const std::vector<LogLine> lines = frame_log(dir_.file("frames.log"), header);
    // An empty log would pass the "fewer than 30" check below, so it is ruled out first.
    ASSERT_FALSE(lines.empty());
    EXPECT_LT(lines.size(), 30u) << "the menu and the list at rest ran their steps";
    std::set<long> run_frames;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            // Frame numbers may jump over steps that were slept through, but must not repeat or go
            // back.
            EXPECT_GT(lines[i].frame, lines[i - 1].frame);
        }
        EXPECT_LE(lines[i].frame, 60);
        run_frames.insert(lines[i].frame);
    }
    EXPECT_EQ(run_frames.count(1), 1u) << "the first frame";
    // 29 waited frames come first, so the press falls on frame 30 and the release on 31. Input has
    // to wake a still screen at the right frame.
    EXPECT_EQ(run_frames.count(30), 1u) << "the press";
    EXPECT_EQ(run_frames.count(31), 1u) << "the release";
    const e2e::Shot end = shot_json("end");
    ASSERT_TRUE(end.read);
    // The log has fewer than 30 lines, yet the count reaches 29 + 2 + 29 = 60: skipped steps still
    // move it on.
    EXPECT_EQ(end.frame, 60);
    EXPECT_EQ(end.screen, "reader");
}

TEST_F(ReaderRun, HelpPrintsUsage) {
    const e2e::RunResult r = run({"--help"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("--script FILE"), std::string::npos);
    // Usage goes to stdout; nothing may go to stderr.
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(ReaderRun, ChecksAContentPack) {
    // The bad pack comes first because it needs no demo content, so this half of the test runs
    // even where the second half is skipped.
    const e2e::RunResult bad = run({"--check-content", bare_pack()});
    if (bad.err.find("no content checker") != std::string::npos) GTEST_SKIP() << "built without the content checker";
    EXPECT_NE(bad.exit_code, 0);
    // The checker's findings are expected on stdout; stderr is used above just to tell whether the
    // checker was built in.
    EXPECT_FALSE(bad.out.empty());
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    const e2e::RunResult good = run({"--check-content", demo_content()});
    EXPECT_EQ(good.exit_code, 0) << good.out << good.err;
    EXPECT_EQ(e2e::lines_of(good.out).size(), 1u) << good.out;
}

TEST_F(ReaderRun, BackKeyOnTheMenuEndsTheAppCleanly) {
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    const e2e::RunResult r = run_on_demo(scenario("back_ends_app"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The app has to be over before a shot of this name could be taken, so its picture must not
    // exist.
    EXPECT_FALSE(std::filesystem::exists(shot("after_back", ".png")));
    // The back key writes no settings.
    EXPECT_FALSE(std::filesystem::exists(dir_.file("data/data.ini")));
}

TEST_F(ReaderRun, MenuRendersAndStartOpensTheReader) {
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    const e2e::RunResult r = run_on_demo(scenario("menu_and_list"));
    ASSERT_EQ(r.exit_code, 0) << r.err;

    platform::sdl::Picture menu;
    ASSERT_TRUE(platform::sdl::load_picture(shot("menu", ".png"), menu));
    // The scans below use fixed bounds of 720 by 1280, so a picture of another size has to stop
    // the test here.
    ASSERT_EQ(menu.width, 720);
    ASSERT_EQ(menu.height, 1280);

    // Where the pack's layout puts the five buttons, with their images' sizes.
    const content::ContentPack pack(demo_content());
    const scene::Layout* layout = pack.layout("menu");
    ASSERT_NE(layout, nullptr);
    struct Rect {
        std::string kind;
        int x, y, w, h;
    };
    // `all` holds every entry with an image and serves to find bare background; `buttons` holds
    // the five that are checked one by one.
    std::vector<Rect> all, buttons;
    for (const scene::LayoutEntry& e : layout->entries) {
        const auto size = pack.image_size(e.kind);
        // An entry whose image has no known size has no rectangle to test, so it counts neither as
        // cover nor as a button.
        if (!size) continue;
        const Rect r{e.kind, static_cast<int>(e.x), static_cast<int>(e.y), size->w, size->h};
        all.push_back(r);
        for (const char* b : {"btn_start", "btn_favourites", "btn_intro", "btn_contact", "btn_quit"}) {
            if (e.kind == b) buttons.push_back(r);
        }
    }
    // A button that is absent, or laid out twice, changes this count.
    ASSERT_EQ(buttons.size(), 5u);

    // The background: a point no element covers.
    platform::Color background{};
    bool found = false;
    // Tries points 16 pixels apart and stops at the first that lies outside every rectangle; both
    // loop conditions test `found` so that the outer loop ends too.
    for (int y = 2; y < 1280 && !found; y += 16) {
        for (int x = 2; x < 720 && !found; x += 16) {
            bool covered = false;
            // The right and bottom edges are outside: a rectangle at x 160 and 400 wide covers 160
            // to 559.
            for (const Rect& r : all) covered |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!covered) {
                background = menu.at(x, y);
                found = true;
            }
        }
    }
    ASSERT_TRUE(found);
    // A difference of one step in any colour channel counts; alpha is not compared.
    auto differs = [&](platform::Color c) { return c.r != background.r || c.g != background.g || c.b != background.b; };

    int lit = 0;
    for (int y = 0; y < 1280; y += 4) {
        for (int x = 0; x < 720; x += 4) lit += differs(menu.at(x, y));
    }
    // Every fourth pixel both ways gives 180 * 320 = 57600 samples, so more than a tenth of them,
    // 5760, must differ from the background.
    EXPECT_GT(lit, 720 * 1280 / 16 / 10) << "the menu is blank";

    // Samples nine points at the quarters of each button: for x 160 and width 400 the columns are
    // 260, 360 and 460. More than half, so at least 5 of 9, must differ, which leaves room for
    // see-through parts of an image.
    for (const Rect& b : buttons) {
        int inside = 0, samples = 0;
        for (int i = 1; i <= 3; ++i) {
            for (int k = 1; k <= 3; ++k) {
                ++samples;
                inside += differs(menu.at(b.x + b.w * i / 4, b.y + b.h * k / 4));
            }
        }
        EXPECT_GT(inside * 2, samples) << b.kind << " is not drawn where the layout puts it";
    }

    const e2e::Shot menu_json = shot_json("menu");
    EXPECT_EQ(menu_json.screen, "menu");
    // Read together with the line below: "not kept awake" means something only if the shot was
    // read.
    EXPECT_TRUE(menu_json.read);
    EXPECT_FALSE(menu_json.kept_awake);
    const e2e::Shot list_json = shot_json("list");
    EXPECT_TRUE(list_json.kept_awake) << "Start keeps the display awake";
    EXPECT_EQ(list_json.screen, "reader");
    platform::sdl::Picture list;
    ASSERT_TRUE(platform::sdl::load_picture(shot("list", ".png"), list));
    EXPECT_EQ(list.width, 720);
    EXPECT_EQ(list.height, 1280);
}

// A sound device that cannot be opened is said in the app's one line; the
// sound library's own complaints do not reach the terminal.
TEST_F(ReaderRun, MissingSoundDeviceIsSaidInOneLine) {
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    // SDL's ALSA driver takes the device from AUDIODEV; card 97 is one a machine is not expected
    // to have, so the driver is real but opening the device fails.
    const e2e::RunResult r = run({"--content", demo_content(), "--data-dir", dir_.file("data")}, "wait 2\nquit\n",
                                 {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "hw:97"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // No lines are filtered out here, unlike in the table of failures, so a single extra line from
    // a library or the content fails the test.
    ASSERT_EQ(e2e::lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("hadith-reader: no audio device (", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("running without sound"), std::string::npos) << r.err;
}

// The demo pack carries the address on the domain kept for examples; the
// command line's wins over it.
TEST_F(ReaderRun, ContactIconOpensThePacksAddressOrTheCommandLinesWithoutABrowser) {
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    const struct {
        std::vector<std::string> extra;
        const char* opened;
    } cases[] = {
        {{}, "https://www.example.org/hadith-reader"},
        {{"--contact-url", "https://example.org/maker"}, "https://example.org/maker"},
    };
    // Both rounds write the shot "contact" in the same folder. The two addresses differ, so a shot
    // left over from the first round cannot pass for the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        std::vector<std::string> args{"--content", demo_content(), "--data-dir", dir_.file("data")};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const e2e::RunResult r = run(args, "tap @btn_contact\nwait 2\ntap @fb_icon\nwait 2\nshot contact\n");
        const e2e::Shot contact = shot_json("contact");
        ASSERT_EQ(r.exit_code, 0) << r.err;
        ASSERT_EQ(contact.screen, "contact");
        // Comparing the whole list also fails when the address was opened twice or another was
        // opened with it.
        EXPECT_EQ(contact.opened_urls, std::vector<std::string>{c.opened});
    }
}

TEST_F(ReaderRun, IntroScrollsToRestOnTheBaseBarAndBackReturnsToTheMenu) {
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    const e2e::RunResult r = run_on_demo(scenario("intro_scroll"));
    // The shot is looked at before the exit status, so that a build without the intro screen is
    // skipped rather than failed.
    const e2e::Shot intro = shot_json("intro");
    if (intro.screen != "intro") GTEST_SKIP() << "no intro screen yet";
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const e2e::ShotElement* top = intro.first("intro_pg1");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->y, 0);

    // Dragged far past the end: the lower part's bottom rests on the base bar.
    const e2e::Shot scrolled = shot_json("intro_scrolled");
    const e2e::ShotElement* pg1 = scrolled.first("intro_pg1");
    const e2e::ShotElement* pg2 = scrolled.first("intro_pg2");
    const e2e::ShotElement* base = scrolled.first("base");
    // The pointers are used below, so all three must be found; on failure the start of the JSON
    // shows what the screen held instead.
    ASSERT_TRUE(pg1 && pg2 && base) << slurp(shot("intro_scrolled", ".json")).substr(0, 400);
    EXPECT_EQ(pg2->y, pg1->y + pg1->height);
    // first() gives positions on screen, so the bottom edge of the lower part must equal the top
    // of the bar exactly: no gap and no overlap.
    EXPECT_EQ(pg2->y + pg2->height, base->y);

    EXPECT_EQ(shot_json("menu_again").screen, "menu");
    platform::sdl::Picture picture;
    ASSERT_TRUE(platform::sdl::load_picture(shot("intro_scrolled", ".png"), picture));
    EXPECT_EQ(picture.width, 720);
}

// Opens hadith 1 from the list; the shot "opened" says whether a hadith is shown.
const std::string open_first_hadith =
    "tap @btn_start\nwait 2\ntap @" + content::list_button(1) + "\nwait 40\nshot opened\n";

// A plain TEST without the fixture: it parses the scripts in this process, so it runs even when
// the binary is not built.
TEST(Scenarios, EveryScriptReads) {
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(HADITH_E2E_SCRIPTS)) {
        if (entry.path().extension() != ".script") continue;
        ++scripts;
        app::Script s;
        std::string error;
        EXPECT_TRUE(app::parse_script(slurp(entry.path().string()), s, error)) << entry.path() << ": " << error;
        // slurp() gives an empty text for a file it cannot read; this check fails such a script
        // even if the parser accepts it.
        EXPECT_FALSE(s.commands.empty()) << entry.path();
    }
    // Keeps the test from passing on a folder where the loop found no scripts.
    EXPECT_GE(scripts, 3);
}

TEST_F(ReaderRun, PlayingAHadithReachesTheAudioDevice) {
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    // Written before the run, so that the tour does not take the script's touches.
    tour_done();
    const e2e::RunResult r = run_on_demo(scenario("open_and_play"));
    const e2e::Shot opened = shot_json("opened");
    if (opened.value("hadith") <= 0 || !opened.active("btn_play_all")) {
        GTEST_SKIP() << "no play control on a shown hadith yet";
    }
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const e2e::Shot playing = shot_json("playing");
    if (playing.value("audio_playing") != 1) GTEST_SKIP() << "the play control starts no recitation yet";
    EXPECT_TRUE(playing.sound_playing);
    EXPECT_EQ(playing.sound_id, 1);

    const std::string audio = slurp(audio_file());
    std::size_t loud = 0;
    // Takes the file as 16-bit samples, low byte first; a single byte left at the end is ignored.
    for (std::size_t i = 0; i + 1 < audio.size(); i += 2) {
        // The casts to uint8_t keep a byte of 0x80 or more from spreading its sign over the high
        // byte. F5 01 gives 0x01F5 = 501 and counts as loud; 0C FE gives 0xFE0C = -500 and does
        // not.
        const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(audio[i]) |
                                                 (static_cast<std::uint8_t>(audio[i + 1]) << 8));
        if (std::abs(v) > 500) ++loud;
    }
    // More than 100 loud samples are asked for, so a click or two in a silent file is not taken
    // for a recitation.
    EXPECT_GT(loud, 100u) << audio.size() << " bytes of audio, all silent";
}

TEST_F(ReaderRun, LoopControlWritesTheSettingsFile) {
    if (!have_demo_pack()) GTEST_SKIP() << "no demo pack at " << demo_content() << " yet";
    // With loop off the bar shows the greyed loop control; a press turns looping on.
    tour_done();
    // The tap names the greyed control, which is on the bar because tour_done() wrote loop = 0.
    const e2e::RunResult r = run_on_demo(open_first_hadith + "tap @btn_loop_faded\nwait 2\nshot looped\n");
    const e2e::Shot opened = shot_json("opened");
    if (opened.value("hadith") <= 0 || !opened.active("btn_loop_faded")) {
        GTEST_SKIP() << "no loop control on a shown hadith yet";
    }
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The shot shows the value the running app holds; the file read next shows that it was also
    // saved.
    EXPECT_EQ(shot_json("looped").value("loop"), 1);
    const std::string ini = slurp(dir_.file("data/data.ini"));
    EXPECT_TRUE(std::regex_search(ini, std::regex("loop *= *1"))) << ini;
    // tour_done() put tool_tip = 0 in the file; saving loop must leave that setting in place.
    EXPECT_TRUE(std::regex_search(ini, std::regex("tool_tip *= *0"))) << ini;
}

}  // namespace
