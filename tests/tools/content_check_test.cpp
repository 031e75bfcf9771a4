// The content checker on broken copies of the demo pack: each fault is named
// and nothing else is reported.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/sdl/content_check.h"
#include "content/content_pack.h"
#include "support/png_bytes.h"
#include "support/wav_bytes.h"

namespace fs = std::filesystem;

namespace {

// The demo pack that the cases start from, used only as a source. MirrorPack links to its files
// and original() reads them; a case's function then puts faults into the mirror, and check() runs
// app::check_content on it and cuts the report into lines for the expectations. The methods that
// replace a file take its link away first, so the faults stay in the mirror and the cases do not
// depend on their order.
const fs::path pack_dir = HADITH_DEMO_CONTENT;

// A pack that reads as the demo pack: every file a link to it, so a case
// replaces just the files it breaks.
class MirrorPack {
public:
    // Builds the mirror as real folders holding links. The folders have to be real so that a case
    // can remove or add an entry in one without changing the demo pack's own folder.
    MirrorPack() {
        // mkdtemp overwrites the six X's in place with a unique ending, so the pattern must be a
        // writable string, and it is read as the path only after the call has succeeded.
        std::string pattern = (fs::temp_directory_path() / "content_check_XXXXXX").string();
        // An empty root_ records that no folder was made; the destructor tests for it before
        // removing anything.
        root_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
        // The iterator gives a folder before what is inside it, so the folder for a link exists by
        // the time the link is made.
        for (const auto& e : fs::recursive_directory_iterator(pack_dir)) {
            const fs::path rel = fs::relative(e.path(), pack_dir);
            if (e.is_directory()) {
                fs::create_directories(root_ / rel);
            } else {
                // The link's target is the path under pack_dir as the iterator gives it, so
                // reading through the mirror gives the demo pack's bytes without copying its
                // images and sounds for each case.
                fs::create_symlink(e.path(), root_ / rel);
            }
        }
    }
    // remove_all deletes links without following them, so the demo pack's files survive. The
    // error_code form is used because an exception must not leave a destructor.
    ~MirrorPack() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

    // Removes the link alone, which makes the file missing from the mirror while original() can
    // still read it.
    void remove(const std::string& rel) { fs::remove(root_ / rel); }
    // Replaces a file with its own copy of the given bytes.
    void write(const std::string& rel, const std::string& bytes) {
        // The link has to go before the file is opened: writing through it would truncate and
        // overwrite the demo pack's own file. Removing a name that does not exist is no error, so
        // this also adds new files, such as sounds/5.ogg, as long as their folder is there.
        fs::remove(root_ / rel);
        std::ofstream(root_ / rel, std::ios::binary) << bytes;
    }
    // Reads from the demo pack and not from the mirror, so it gives the unbroken bytes even after
    // the case has removed or replaced the file. It follows that a second edit of the same file
    // starts afresh and replaces the first one.
    std::string original(const std::string& rel) const {
        std::ifstream in(pack_dir / rel, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Makes an image that decodes without fault, so that only its size can be what the checker
    // objects to. An ASSERT in here ends this helper and not the test that called it, which goes
    // on with its check.
    void write_png(const std::string& rel, int w, int h) {
        // As in write(), the link goes first, so that the image is not saved through it into the
        // demo pack.
        fs::remove(root_ / rel);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        // Opaque in every pixel: the last value is the alpha, 255.
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 250, 245, 232, 255));
        ASSERT_EQ(IMG_SavePNG(s, (root_ / rel).c_str()), 0);
        SDL_FreeSurface(s);
    }
    // Replaces line `n` (1-based) of a text file; an empty `text` drops it.
    void edit_line(const std::string& rel, int n, const std::string& text) {
        // Lines are counted as they stand in the file, comments included. A number past the last
        // line leaves the text as it was, so a case has to name a line that exists.
        std::istringstream in(original(rel));
        std::string out, line;
        for (int i = 1; std::getline(in, line); ++i) {
            if (i != n) {
                out += line + "\n";
            } else if (!text.empty()) {
                out += text + "\n";
            }
        }
        write(rel, out);
    }

    // Puts a FIFO without a writer in a file's place: a blocking open would wait for ever.
    void fifo(const std::string& rel) {
        // mkfifo fails when the name is already taken, even by a link, so the link is removed
        // first.
        fs::remove(root_ / rel);
        ASSERT_EQ(::mkfifo((root_ / rel).c_str(), 0600), 0);
    }
    // Replaces an image with a copy of `like` whose header claims w x h
    // pixels: a few hundred bytes that would decode to gigabytes.
    void png_claiming(const std::string& rel, const std::string& like, std::uint32_t w, std::uint32_t h) {
        // Starts from the demo pack's copy of `like`, so `rel` and `like` may be the same name.
        // Only the size is changed: the checksum of the header chunk stays as it was, and the
        // cases expect the claimed size to be what is reported.
        std::string png = original(like);
        for (int i = 0; i < 4; ++i) {
            // A PNG has 8 bytes of signature, then 4 of chunk length and 4 of chunk type, so the
            // width is at bytes 16 to 19 and the height at 20 to 23, highest byte first. For
            // 30000, which is 0x7530, the shifts 24, 16, 8 and 0 give the bytes 00 00 75 30.
            png[static_cast<std::size_t>(16 + i)] = static_cast<char>(w >> (24 - 8 * i));
            png[static_cast<std::size_t>(20 + i)] = static_cast<char>(h >> (24 - 8 * i));
        }
        write(rel, png);
    }

private:
    // Owned by this object: made in the constructor and removed with everything in it by the
    // destructor. Empty when the folder could not be made.
    fs::path root_;
};

// What one run of the checker gave, with the whole text kept so that a failed expectation can
// print it.
struct Report {
    // The checker's return value: the tests expect 0 for a pack it accepts and 1 for one with
    // problems.
    int result;
    std::vector<std::string> problems;  // every line but the summary
    std::string text;
};

// Runs the checker in this process and splits its report into lines. The last line is taken to be
// the summary and dropped, so a report of one fault, which is two lines, leaves one entry in
// `problems`.
Report check(const fs::path& dir) {
    std::ostringstream out;
    Report r;
    r.result = app::check_content(dir.string(), out);
    r.text = out.str();
    std::istringstream in(r.text);
    std::string line;
    while (std::getline(in, line)) r.problems.push_back(line);
    // The guard is for a report with no lines at all, since pop_back on an empty vector is
    // undefined.
    if (!r.problems.empty()) r.problems.pop_back();
    return r;
}

// `declared` is the number of frames the header claims and `present` the number that follow it;
// equal numbers make an honest file. With 0xfffffff0 declared and 8000 present in one channel, the
// file is 44 bytes of header and 8000 of silence, whatever it claims.
std::string wav_with(std::uint32_t rate, std::uint16_t channels, std::uint32_t declared, std::uint32_t present) {
    return testing_support::wav_bytes(rate, channels, declared, present);
}

// An honest mono file at 8000 frames a second, so 10 seconds is 80000 frames and, at 8 bits a
// sample, as many bytes. A part of a frame is cut off.
std::string wav_of_seconds(double seconds) {
    const auto n = static_cast<std::uint32_t>(seconds * 8000);
    return wav_with(8000, 1, n, n);
}

// The ground the other cases stand on: links in place of files are no fault in themselves, so
// whatever a broken mirror reports comes from what the case did to it.
TEST(ContentCheck, MirrorOfTheDemoPackIsGood) {
    MirrorPack m;
    const Report r = check(m.root());
    EXPECT_EQ(r.result, 0) << r.text;
    EXPECT_TRUE(r.problems.empty()) << r.text;
}

// One way to break a mirror and the report it must give. `named` is looked for anywhere in the
// text, so an entry may be just the start of a message, while `problems` fixes the number of lines
// exactly.
struct BrokenCase {
    const char* what;
    std::function<void(MirrorPack&)> breakit;
    std::vector<std::string> named;  // each must appear in the report
    int problems;                    // the number of problem lines
};

// Checks a mirror broken as each case says: the check fails (passes for a
// case of no problems), naming what the case names, in as many lines.
void check_each(const std::vector<BrokenCase>& cases) {
    // IMG_Init returns the set of formats that are ready, which may hold more than was asked for,
    // so the PNG bit is picked out before the test. The checker decodes images, and without PNG
    // support each case would fail for a reason of its own.
    ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0);
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mirror for each case, so that one fault cannot show up in the report of the next.
        MirrorPack m;
        c.breakit(m);
        const Report r = check(m.root());
        // The expected result follows from the count: 1 when the case has any problem lines, 0
        // when it has none.
        EXPECT_EQ(r.result, c.problems ? 1 : 0) << r.text;
        for (const std::string& name : c.named) EXPECT_NE(r.text.find(name), std::string::npos) << r.text;
        // Finding the names does not show that nothing else was said. The exact count does: it
        // fails on a second line for the same fault and on a complaint about a file the case left
        // alone.
        EXPECT_EQ(static_cast<int>(r.problems.size()), c.problems) << r.text;
    }
}

TEST(ContentCheck, NamesEachBrokenAsset) {
    // The # parts the two lines of a title. The 49 characters the case expects are those before
    // it, over the bound of 42, and the second line is well within it.
    const std::string title33_long = "Hadith 33: this first line is far too long for it#and a second";
    const std::vector<BrokenCase> cases = {
        {"missing image", [](MirrorPack& m) { m.remove("images/btn_play_all.png"); },
         {"images/btn_play_all.png: missing"}, 1},
        {"missing overlay", [](MirrorPack& m) { m.remove("images/highlight2414.png"); },
         {"images/highlight2414.png: missing"}, 1},
        {"truncated PNG",
         [](MirrorPack& m) {
             // Half of the file still begins with the signature and the header, so it passes as a
             // PNG with a proper size, and the fault comes out only when the pixels are decoded.
             const std::string png = m.original("images/hadith05_ar.png");
             m.write("images/hadith05_ar.png", png.substr(0, png.size() / 2));
         },
         {"images/hadith05_ar.png: cannot be decoded"}, 1},
        {"not a PNG", [](MirrorPack& m) { m.write("images/tool_tip_pause.png", "GIF89a not a png"); },
         {"images/tool_tip_pause.png: not a PNG image"}, 1},
        {"wrong-width page", [](MirrorPack& m) { m.write_png("images/hadith07_en.png", 700, 1050); },
         {"images/hadith07_en.png: 700 px wide"}, 1},
        {"wrong-width lower part", [](MirrorPack& m) { m.write_png("images/hadith24_pg2_ar.png", 721, 1000); },
         {"images/hadith24_pg2_ar.png: 721x1000 px; a page is at most 720x10240"}, 1},
        // So short a part is too short for the four overlays that lie on it, too.
        {"first part misses the probe point", [](MirrorPack& m) { m.write_png("images/hadith09_ar.png", 720, 100); },
         {"images/hadith09_ar.png", "probe point (360, 100)", "images/highlight904.png: 720x852 px reaches past"}, 5},
        {"missing segment sound", [](MirrorPack& m) { m.remove("sounds/1203.wav"); }, {"sounds/1203: missing"}, 1},
        {"missing recitation", [](MirrorPack& m) { m.remove("sounds/42.wav"); }, {"sounds/42: missing"}, 1},
        {"truncated sound",
         [](MirrorPack& m) {
             // Only the end is cut off, 1000 bytes of it. The header at the front stays and goes
             // on claiming the samples that are gone.
             const std::string wav = m.original("sounds/2401.wav");
             m.write("sounds/2401.wav", wav.substr(0, wav.size() - 1000));
         },
         {"sounds/2401.wav: cannot be decoded"}, 1},
        {"recitation of the wrong length", [](MirrorPack& m) { m.write("sounds/12.wav", wav_of_seconds(10)); },
         {"sounds/12.wav: lasts 10.00 s", "is 22 s"}, 1},
        {"broken Ogg recitation", [](MirrorPack& m) { m.write("sounds/5.ogg", "OggS\0\x02"); },
         {"sounds/5.ogg: cannot be decoded"}, 1},
        {"overlong title", [](MirrorPack& m) {
             // The title is 59 characters long, 7 over the bound, and the message must give both
             // numbers.
             m.edit_line("titles.txt", 7, "Hadith 7: a placeholder title that runs on beyond fifty-two");
         },
         {"titles.txt: title 7: a line of 59 characters, at most 52"}, 1},
        {"two-line title on one line", [](MirrorPack& m) { m.edit_line("titles.txt", 10, "Hadith 10: one line"); },
         {"titles.txt: title 10: must be two lines"}, 1},
        {"small-font title line over 42", [title33_long](MirrorPack& m) { m.edit_line("titles.txt", 33, title33_long); },
         {"titles.txt: title 33: a line of 49 characters, at most 42"}, 1},
        {"missing title", [](MirrorPack& m) { m.edit_line("titles.txt", 42, ""); }, {"titles.txt: title 42: missing"}, 1},
        {"empty titles file", [](MirrorPack& m) { m.write("titles.txt", ""); },
         {"titles.txt: title 1: missing", "titles.txt: title 42: missing"}, 42},
        {"missing titles file", [](MirrorPack& m) { m.remove("titles.txt"); }, {"titles.txt: missing"}, 1},
        {"bad layout line", [](MirrorPack& m) { m.edit_line("layouts/menu.layout", 3, "btn_start 160"); },
         {"layouts/menu.layout: line 3 is not 'kind x y'", "layouts/menu.layout: no line for btn_start"}, 2},
        {"layout without the stopper",
         [](MirrorPack& m) {
             const std::string text = m.original("layouts/reader.layout");
             std::istringstream in(text);
             std::string line, out;
             while (std::getline(in, line)) {
                 // The space after the name keeps any longer kind that begins with the same
                 // letters. Lines are dropped by kind and not by number, so the case does not
                 // depend on where the layout has its stopper.
                 if (line.rfind("stopper ", 0) != 0) out += line + "\n";
             }
             m.write("layouts/reader.layout", out);
         },
         {"layouts/reader.layout: no line for stopper"}, 1},
        {"missing layout", [](MirrorPack& m) { m.remove("layouts/contact.layout"); },
         {"layouts/contact.layout: missing"}, 1},
        {"layout naming a kind the app does not know",
         [](MirrorPack& m) { m.write("layouts/intro.layout", m.original("layouts/intro.layout") + "intro_logo 0 0\n"); },
         {"layouts/intro.layout: line 5: 'intro_logo' is no element kind the app knows"}, 1},
        {"catalogue file the app cannot use",
         [](MirrorPack& m) { m.write("catalogue.json", "{\"format\": 1, \"hadith\": []}"); },
         {"catalogue.json: 0 records, there must be 42; the built-in catalogue is used"}, 1},
        {"stopper too wide to hide", [](MirrorPack& m) { m.write_png("images/stopper.png", 40, 1280); },
         {"images/stopper.png: 40 px wide, at most 32"}, 1},
        {"selection bar smaller than a list button", [](MirrorPack& m) { m.write_png("images/highlight.png", 200, 60); },
         {"images/highlight.png: 200x60 does not cover list button btn_hadith01"}, 1},
        {"favourite control too high to drop out of sight",
         [](MirrorPack& m) {
             // The layout is copied line by line with only the btn_favourite line exchanged for
             // one at y 700. The element is still there, so its height is the one thing left to
             // report.
             std::istringstream in(m.original("layouts/reader.layout"));
             std::string line, out;
             while (std::getline(in, line)) out += (line.rfind("btn_favourite ", 0) == 0 ? "btn_favourite 40 700" : line) + "\n";
             m.write("layouts/reader.layout", out);
         },
         {"layouts/reader.layout: btn_favourite at y 700"}, 1},
        {"contact address the browser may not be given", [](MirrorPack& m) { m.write("contact.txt", "http://example.org\n"); },
         {"contact.txt: line 1 is not an address"}, 1},
        {"edition name longer than a line", [](MirrorPack& m) { m.write("edition.txt", std::string(300, 'x') + "\n"); },
         {"edition.txt: line 1 is longer than 256 bytes"}, 1},
        {"edition name with a control character", [](MirrorPack& m) { m.write("edition.txt", "Demo\tedition\n"); },
         {"edition.txt: line 1 holds the control character U+0009"}, 1},
        {"edition name with a C1 control", [](MirrorPack& m) { m.write("edition.txt", "Demo\u0085edition\n"); },
         {"edition.txt: line 1 holds the control character U+0085"}, 1},
        {"edition name with a direction override", [](MirrorPack& m) { m.write("edition.txt", "Demo \u202Enoitide\n"); },
         {"edition.txt: line 1 holds the control character U+202E"}, 1},
        {"edition name with DEL", [](MirrorPack& m) { m.write("edition.txt", "Demo\x7f\n"); },
         {"edition.txt: line 1 holds the control character U+007F"}, 1},
        {"edition name of broken bytes", [](MirrorPack& m) { m.write("edition.txt", "Demo \xc3\n"); },
         {"edition.txt: line 1 is not UTF-8 text"}, 1},
        {"edition name in a folder", [](MirrorPack& m) {
             // The link must go first, since a folder cannot be made under a name that a file or a
             // link to one already has.
             m.remove("edition.txt");
             fs::create_directory(m.root() / "edition.txt");
         },
         {"edition.txt: a folder"}, 1},
        {"missing font", [](MirrorPack& m) { m.remove("fonts/small.ttf"); }, {"fonts/small.ttf: missing"}, 1},
        {"unusable font", [](MirrorPack& m) { m.write("fonts/heading.ttf", "not a font"); },
         {"fonts/heading.ttf: not a usable font"}, 1},
        {"overlay part not named", [](MirrorPack& m) { m.edit_line("overlays.txt", 1, ""); },
         {"overlays.txt: no line for highlight201"}, 1},
        {"overlay on a part of another hadith", [](MirrorPack& m) { m.edit_line("overlays.txt", 1, "highlight201 hadith24_pg1_ar"); },
         {"overlays.txt: line 1 is not", "overlays.txt: no line for highlight201"}, 2},
        // Line 1 of a hadith's words is a comment, 2 to 4 the Arabic page's
        // language, direction and heading, then one text a segment.
        {"a segment without its words", [](MirrorPack& m) { m.edit_line("words/hadith05.txt", 8, ""); },
         {"words/hadith05.txt: 3 Arabic texts, but hadith 5 has 4 segments"}, 1},
        {"words that are not UTF-8", [](MirrorPack& m) { m.edit_line("words/hadith07.txt", 5, "arabic.1 \xc3("); },
         {"words/hadith07.txt: line 5: is not UTF-8 text"}, 1},
        {"words over their bound",
         [](MirrorPack& m) { m.edit_line("words/hadith09.txt", 5, "arabic.1 " + std::string(9000, 'x')); },
         {"words/hadith09.txt: line 5: arabic.1: longer than 8192 bytes"}, 1},
        {"a hadith without words", [](MirrorPack& m) { m.remove("words/hadith12.txt"); },
         {"words/hadith12.txt: missing"}, 1},
        {"interface words without a direction", [](MirrorPack& m) { m.edit_line("words/interface.txt", 3, "direction up"); },
         {"words/interface.txt: direction must be ltr or rtl"}, 1},
    };
    check_each(cases);
}

// A segment whose lines go on over the next part has an overlay taller than
// the part it lies on: the parts below hang right under it, so it may reach
// over them, down to the foot of the page.
TEST(ContentCheck, TakesAnOverlayReachingOverThePartsBelowTheOneItLiesOn) {
    // Hadith 24's first part is 977 px high and its second 729, so the page ends at 1706. Overlays
    // of 1200 and 1500 px end within the second part and one of 1706 ends exactly at the foot; all
    // three pass. One pixel more, 1707, is among the refused files of the next table of cases.
    check_each({
        {"overlay on a first part reaching into the second",
         [](MirrorPack& m) { m.write_png("images/highlight2406.png", 720, 1200); }, {}, 0},
        {"overlay on a first part down to the foot of the page",
         [](MirrorPack& m) { m.write_png("images/highlight2406.png", 720, 977 + 729); }, {}, 0},
        {"overlay named for no part, reaching into the second",
         [](MirrorPack& m) {
             // Takes away the line that names the part for highlight2401, then makes that overlay
             // 1500 px high, taller than the first part alone. The missing name must be the one
             // problem, with no second line about the height.
             std::istringstream in(m.original("overlays.txt"));
             std::string line, out;
             while (std::getline(in, line)) {
                 if (line.rfind("highlight2401 ", 0) != 0) out += line + "\n";
             }
             m.write("overlays.txt", out);
             m.write_png("images/highlight2401.png", 720, 1500);
         },
         {"overlays.txt: no line for highlight2401"}, 1},
    });
}

// A pack made before packs held words still works: said once, not counted.
TEST(ContentCheck, APackWithoutWordsIsGoodAndSaysSoOnce) {
    MirrorPack m;
    // In the mirror this is a real folder of links, so removing it leaves the demo pack's words in
    // place.
    fs::remove_all(m.root() / "words");
    const Report r = check(m.root());
    EXPECT_EQ(r.result, 0) << r.text;
    // The result is 0 and yet there is one line: `problems` holds each line before the summary,
    // and here that line is a notice which does not make the check fail.
    ASSERT_EQ(r.problems.size(), 1u) << r.text;
    EXPECT_EQ(r.problems[0], "words/interface.txt: missing: the pack has no words for screen readers");
}

// Whatever a hostile pack holds, the check ends soon, in bounded memory, with
// one line naming each file.
TEST(ContentCheck, RefusesHostileFilesNamingEachWithoutWaitingOrDecodingThem) {
    // The sound cases at 8000 Hz work out from their frame counts. A segment of hadith 1 may last
    // 47 s, so 8000 * 60 frames, which is 60 s, is too long. Its recitation may last 48 s, so 8000
    // * 49 frames is one second over.
    const std::vector<BrokenCase> cases = {
        {"FIFO in place of an image", [](MirrorPack& m) { m.fifo("images/btn_start.png"); },
         {"images/btn_start.png: a FIFO"}, 1},
        // The app reads every header in images/ ahead; the check looks only at what the app uses.
        {"FIFO under a name the app never uses", [](MirrorPack& m) { m.fifo("images/zz_unused.png"); }, {}, 0},
        {"folder in place of an image", [](MirrorPack& m) { fs::remove(m.root() / "images/btn_menu.png");
                                                            fs::create_directory(m.root() / "images/btn_menu.png"); },
         {"images/btn_menu.png: a folder"}, 1},
        {"FIFO in place of a font", [](MirrorPack& m) { m.fifo("fonts/heading.ttf"); }, {"fonts/heading.ttf: a FIFO"}, 1},
        {"FIFO in place of a sound", [](MirrorPack& m) { m.fifo("sounds/101.wav"); }, {"sounds/101.wav: a FIFO"}, 1},
        {"FIFO in place of a layout", [](MirrorPack& m) { m.fifo("layouts/menu.layout"); },
         {"layouts/menu.layout: a FIFO"}, 1},
        {"FIFO in place of the titles", [](MirrorPack& m) { m.fifo("titles.txt"); }, {"titles.txt: a FIFO"}, 1},
        {"FIFO in place of the catalogue", [](MirrorPack& m) { m.fifo("catalogue.json"); },
         {"catalogue.json: a FIFO; the built-in catalogue is used"}, 1},
        {"images folder is a file", [](MirrorPack& m) { fs::remove_all(m.root() / "images"); m.write("images", "x"); },
         {"images/: a file, not a folder"}, 1},
        {"a number past a double in the catalogue",
         [](MirrorPack& m) { m.write("catalogue.json", "{\"format\":1e400}"); },
         {"catalogue.json: not JSON the app can read (a number out of range); the built-in catalogue is used"}, 1},
        {"page header claiming 30000x30000",
         [](MirrorPack& m) { m.png_claiming("images/hadith05_ar.png", "images/btn_menu.png", 30000, 30000); },
         {"images/hadith05_ar.png: 30000x30000 px; a page is at most 720x10240"}, 1},
        {"page 60000 high", [](MirrorPack& m) { m.png_claiming("images/hadith05_ar.png", "images/btn_menu.png", 720, 60000); },
         {"images/hadith05_ar.png: 720x60000 px; a page is at most 720x10240"}, 1},
        {"control past the screen", [](MirrorPack& m) { m.png_claiming("images/btn_start.png", "images/btn_start.png", 4096, 4097); },
         {"images/btn_start.png: 4096x4097 px; an image off the page is at most 720x1280"}, 1},
        {"overlay past a part", [](MirrorPack& m) { m.png_claiming("images/highlight101.png", "images/highlight101.png", 720, 20000); },
         {"images/highlight101.png: 720x20000 px; an overlay is at most 720x10240"}, 1},
        {"overlay taller than its part", [](MirrorPack& m) { m.write_png("images/highlight101.png", 720, 1100); },
         {"images/highlight101.png: 720x1100 px reaches past the part it lies on, hadith01_ar (720x1050)"}, 1},
        // hadith 24's parts are 977 and 729 px high: an overlay on the first may
        // reach over the second, no further; one on the last part stays on it.
        {"overlay past the parts below its own",
         [](MirrorPack& m) { m.write_png("images/highlight2406.png", 720, 977 + 729 + 1); },
         {"images/highlight2406.png: 720x1707 px reaches past the part it lies on, hadith24_pg1_ar, and the parts "
          "below it (720x1706 in all)"},
         1},
        {"overlay taller than the last part it lies on",
         [](MirrorPack& m) { m.write_png("images/highlight2407.png", 720, 730); },
         {"images/highlight2407.png: 720x730 px reaches past the part it lies on, hadith24_pg2_ar (720x729)"}, 1},
        {"header with no IHDR first", [](MirrorPack& m) {
             // Bytes 12 to 15 are the type of the first chunk, after the signature and the chunk's
             // length. Another type there leaves the signature right but no header where one must
             // stand, and the checker has to say so without reading a size from it.
             std::string png = m.original("images/btn_menu.png");
             m.write("images/btn_menu.png", png.replace(12, 4, "tEXt"));
         },
         {"images/btn_menu.png: not a PNG image"}, 1},
        {"110 000 elements in a layout",
         [](MirrorPack& m) {
             std::string text = m.original("layouts/reader.layout");
             // These come on top of the layout's own elements, so the total depends on the demo
             // pack. The case therefore looks for the first digits, 1100, and for the bound of
             // 256, and expects one line for the whole excess.
             for (int i = 0; i < 110000; ++i) text += "base 0 0\n";
             m.write("layouts/reader.layout", text);
         },
         {"layouts/reader.layout: 1100", " elements, at most 256"}, 1},
        {"a layout of bad lines", [](MirrorPack& m) {
             std::string text = m.original("layouts/intro.layout");
             for (int i = 0; i < 5000; ++i) text += "\x01 junk\n";
             m.write("layouts/intro.layout", text);
         },
         {"layouts/intro.layout: line 5 is not", "layouts/intro.layout: 4990 more lines are not"}, 11},
        // Sounds held to the header's bounds before a sample is decoded.
        {"segment at 1 Hz", [](MirrorPack& m) { m.write("sounds/101.wav", wav_with(1, 1, 20000, 20000)); },
         {"sounds/101.wav: cannot be decoded (a rate of 1 Hz; a sound's is 8000 to 192000 Hz)"}, 1},
        {"segment at 2147483647 Hz", [](MirrorPack& m) { m.write("sounds/101.wav", wav_with(2147483647u, 1, 8000, 8000)); },
         {"sounds/101.wav: cannot be decoded (a rate of 2147483647 Hz"}, 1},
        {"segment of no frames", [](MirrorPack& m) { m.write("sounds/101.wav", wav_with(8000, 1, 0, 0)); },
         {"sounds/101.wav: cannot be decoded (no samples)"}, 1},
        {"segment in three channels", [](MirrorPack& m) { m.write("sounds/101.wav", wav_with(8000, 3, 8000, 8000)); },
         {"sounds/101.wav: cannot be decoded (3 channels; a sound has 1 or 2)"}, 1},
        {"segment longer than its hadith", [](MirrorPack& m) { m.write("sounds/101.wav", wav_with(8000, 1, 8000 * 60, 8000 * 60)); },
         {"sounds/101.wav: cannot be decoded (its header says 60.00 s; it may last at most 47 s)"}, 1},
        // A header claiming four gigabytes of samples is refused by its claim, at once.
        {"segment claiming 4 GB", [](MirrorPack& m) { m.write("sounds/101.wav", wav_with(8000, 1, 0xfffffff0u, 8000)); },
         {"sounds/101.wav: cannot be decoded (its header says"}, 1},
        {"recitation past its hadith and a second", [](MirrorPack& m) { m.write("sounds/1.wav", wav_with(8000, 1, 8000 * 49, 8000 * 49)); },
         {"sounds/1.wav: cannot be decoded (its header says 49.00 s; it may last at most 48 s)"}, 1},
        {"title with a NUL byte", [](MirrorPack& m) { m.edit_line("titles.txt", 3, std::string("Hadith 3\0 hidden", 16)); },
         {"titles.txt: title 3: not UTF-8 text (or holds a NUL byte)"}, 1},
        {"title not UTF-8", [](MirrorPack& m) { m.edit_line("titles.txt", 4, "Hadith 4: caf\xe9"); },
         {"titles.txt: title 4: not UTF-8 text"}, 1},
    };
    check_each(cases);
}

// Every kind of PNG the format allows decodes as the app decodes it, and
// passes; a header the format does not allow is named.
TEST(ContentCheck, TakesEveryKindOfPngTheFormatAllows) {
    using testing_support::PngKind;
    // Makes the function that breaks a mirror by putting a generated image in place of btn_menu.
    // The kind is copied into it, so each case carries its own. The size 37x23 is no multiple of
    // 8, so interlaced passes end in partly filled blocks: the first pass is (37 + 7) / 8 = 5
    // pixels wide and (23 + 7) / 8 = 3 high.
    auto as_btn_menu = [](const PngKind& kind) {
        return [kind](MirrorPack& m) { m.write("images/btn_menu.png", testing_support::png_bytes(37, 23, kind)); };
    };
    // Each starts as 8-bit grey without interlacing, the defaults of PngKind, and the lines below
    // set only what differs. That is why grey16 needs no colour type and grey_alpha no depth.
    PngKind grey16, rgba16, palette, interlaced, animated, grey_alpha, bad_depth;
    grey16.bit_depth = 16;
    rgba16.colour_type = 6, rgba16.bit_depth = 16;
    // The transparency chunk gives palette entry 0 an alpha of 0x40, and each pixel of the image
    // uses that entry, so the whole image is partly transparent.
    palette.colour_type = 3, palette.palette_transparency = true;
    interlaced.colour_type = 2, interlaced.interlaced = true;
    animated.colour_type = 6, animated.animated = true;
    grey_alpha.colour_type = 4;
    // A palette PNG may have indexes of 1, 2, 4 or 8 bits, so 16 is a pair the format rules out.
    // Signature and size are in order, and the refusal is expected as a failure to decode.
    bad_depth.colour_type = 3, bad_depth.bit_depth = 16;
    check_each({
        {"16-bit grey", as_btn_menu(grey16), {}, 0},
        {"16-bit RGBA", as_btn_menu(rgba16), {}, 0},
        {"palette with transparency", as_btn_menu(palette), {}, 0},
        {"interlaced", as_btn_menu(interlaced), {}, 0},
        {"animated", as_btn_menu(animated), {}, 0},
        {"grey with alpha", as_btn_menu(grey_alpha), {}, 0},
        {"palette of 16 bits", as_btn_menu(bad_depth), {"images/btn_menu.png: cannot be decoded"}, 1},
    });
}

// An images folder the user may not read is one line, for the checker and
// the app alike, not one line for each of its images. Run as root, the check
// runs in a child that has become nobody, since root reads every folder.
TEST(ContentCheck, AnImagesFolderThatCannotBeReadIsOneLine) {
    // mkdtemp gives the mirror mode 0700, so its root is opened to 0755 to let a child that has
    // become nobody pass through. The images folder gets mode 0, which shuts out its owner as
    // well, so the test also works when it is not run as root.
    MirrorPack m;
    ::chmod(m.root().c_str(), 0755);
    ::chmod((m.root() / "images").c_str(), 0);
    // Carries the child's findings back to this process. An expectation that failed in the child
    // would be lost with it, so the child only writes text and the parent does the checking.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit on each path. Returning would run the rest of the tests a
    // second time, and the destructor of its copy of the mirror would remove the folder the parent
    // still uses.
    if (child == 0) {
        ::close(out[0]);
        // The group is changed before the user, because a process that has given up root may no
        // longer change its group. If either call fails, the child stops with 10 rather than go on
        // as root, for whom the folder would be readable.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
        std::ostringstream report;
        const int result = app::check_content(m.root().string(), report);
        content::ContentPack pack(m.root().string());
        // Asks for three images to show that the pack notes the unreadable folder once and not
        // once an image. The sizes are of no interest here, only what problems() holds afterwards.
        for (const char* image : {"btn_start", "btn_menu", "hadith01_ar"}) (void)pack.found_image_size(image);
        // The text sent is the checker's result on a line of its own, then its report, then a line
        // "--", then the pack's problems, one a line. The parent takes it apart in the same order.
        std::string text = std::to_string(result) + "\n" + report.str() + "--\n";
        for (const std::string& line : pack.problems()) text += line + "\n";
        if (::write(out[1], text.data(), text.size()) < 0) ::_exit(11);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buf[4096];
    // read gives 0 only when no process holds the writing end any more, which is why the parent
    // closes its own copy before this loop. Reading comes before waitpid, so that a child with
    // more text than the pipe holds cannot block while the parent waits for it to end.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    // The wait and the return of images/ to mode 0755 both come before the next ASSERT, which
    // would leave the test on failure. The mirror's destructor has to list that folder to empty
    // it.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod((m.root() / "images").c_str(), 0755);
    // WEXITSTATUS means something only for a child that ended by itself, so WIFEXITED is tested
    // first. A 10 says that root could not be given up, an 11 that the text could not be written.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The five are the result, one problem line, the summary, the "--" and one problem of the
    // pack. A line for each image would raise the number.
    ASSERT_EQ(lines.size(), 5u) << text;
    EXPECT_EQ(lines[0], "1");
    // rfind with position 0 matches at the start of the line only. The rest is left open here, and
    // in the summary below, where the text goes on after the part the test fixes.
    EXPECT_EQ(lines[1].rfind("images/: unreadable (Permission denied) (needed for ", 0), 0u) << text;
    EXPECT_EQ(lines[2].rfind("1 problem(s) in ", 0), 0u) << text;
    EXPECT_EQ(lines[3], "--");
    EXPECT_EQ(lines[4], "images/: unreadable (Permission denied); no image can be shown");
}

TEST(ContentCheck, AFolderThatIsNoPackFails) {
    // A path that leads nowhere must come back as a failed check with a message, not as an
    // exception or a crash.
    const Report missing = check("/nonexistent/pack");
    EXPECT_EQ(missing.result, 1);
    EXPECT_NE(missing.text.find("not a folder"), std::string::npos);

    // The second case is a folder that exists but is empty, so this one is made bare instead of
    // through MirrorPack, which would fill it with links.
    std::string pattern = (fs::temp_directory_path() / "content_check_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const Report empty = check(pattern);
    // The report is already held as text, so the folder can go before the expectations, and a
    // failure among them leaves nothing behind.
    fs::remove_all(pattern);
    EXPECT_EQ(empty.result, 1);
    // One file is looked for from each of four groups: titles, images, sounds and fonts. Finding
    // them all shows that the checker goes on after the first missing file and reports on the
    // whole pack.
    EXPECT_NE(empty.text.find("titles.txt: missing"), std::string::npos);
    EXPECT_NE(empty.text.find("images/hadith01_ar.png: missing"), std::string::npos);
    EXPECT_NE(empty.text.find("sounds/4205: missing"), std::string::npos);
    EXPECT_NE(empty.text.find("fonts/heading.ttf: missing"), std::string::npos);
}

}  // namespace
