// Tests of the settings store: defaults, saves, leftover files, failed writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/settings_store.h"
#include "support/app_harness.h"

namespace {

namespace fs = std::filesystem;
using core::AppState;
using core::SettingsStore;
using testing_support::TempDir;

// Opens in binary so that NUL bytes and "\r\n" in the test texts reach the disk unchanged, and
// replaces what the file held. The stream is a temporary, so the bytes are flushed and the file
// closed before the next statement runs. A failed open or write goes unreported.
void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Gives the raw bytes, line ends and NULs included. A file that is missing or cannot be opened
// also gives "", so a comparison with "" does not by itself prove that the file exists.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The key/value lines of one section, in file order, spaces trimmed.
std::vector<std::pair<std::string, std::string>> section_entries(const std::string& text, const std::string& section) {
    // This parses the file independently of the store, so a fault in the store's own reader cannot
    // hide one in its writer. Repeated keys stay as separate entries, which lets a count of
    // entries reveal a duplicate.
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream in(text);
    std::string line, current;
    auto trim = [](std::string s) {
        // The '\r' is trimmed too, so a file with Windows line ends gives the same entries as one
        // without.
        const auto a = s.find_first_not_of(" \t\r");
        const auto b = s.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    while (std::getline(in, line)) {
        line = trim(line);
        // Stricter than the store's reader: a header followed by a comment, such as "[settings] ;
        // note", ends in no ']' and is not seen as a header here. Use this on texts with plain
        // headers. Lines before the first header belong to the section "".
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
        } else if (current == section && line.find('=') != std::string::npos) {
            // Splits at the first '=', so "a = b = c" gives key "a" and value "b = c".
            const auto eq = line.find('=');
            entries.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
        }
    }
    return entries;
}

// The favourites section holds fav1..fav42 in that order, 1 for `marked`, 0 for the others.
void expect_whole_favourites_section(const std::string& text, const std::set<int>& marked) {
    // The count is asserted first because the loop indexes up to 41 without a check. An ASSERT in
    // a helper returns from the helper alone, so the calling test goes on after a failure here.
    const auto favs = section_entries(text, "favourites");
    ASSERT_EQ(favs.size(), 42u) << text;
    for (int n = 1; n <= 42; ++n) {
        EXPECT_EQ(favs[static_cast<std::size_t>(n - 1)].first, "fav" + std::to_string(n));
        EXPECT_EQ(favs[static_cast<std::size_t>(n - 1)].second, marked.count(n) ? "1" : "0") << text;
    }
}

// Finds the temporaries by the prefix "data.ini.tmp-"; rfind with position 0 can match at the
// start of the name and nowhere else. The folder is not searched recursively, and the order of the
// names is whatever the file system gives.
std::vector<std::string> temporaries_in(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("data.ini.tmp-", 0) == 0) found.push_back(name);
    }
    return found;
}

// The 42 flags, without the unused slot 0.
std::vector<int> favourites(const AppState& s) { return {s.fav.begin() + 1, s.fav.end()}; }

// Counts newlines, so a last line without one does not count. The tests use it to check how many
// messages were printed, which relies on each message ending in a newline.
int line_count(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// A state whose settings differ from every default, to see what a load replaces.
AppState scribbled_state() {
    // 5 is neither a default nor a value the tests expect back, so a field that a load forgets to
    // set shows up as 5 instead of passing by luck.
    AppState s;
    s.loop = 5;
    s.tool_tip = 5;
    s.fav.fill(5);
    return s;
}

// loop 1 and tool_tip 0 are both the opposite of the defaults (0 and 1), so a value lost in a save
// cannot pass for one that was kept. Two favourites instead of 42 show whether a save rewrites
// that section, and [extra] stands for content that AppState has no field for.
const std::string full_file =
    "[settings]\nloop = 1\ntool_tip = 0\n[favourites]\nfav3 = 1\nfav41 = 1\n[extra]\nkept = yes\n";

TEST(SettingsStore, NoFileReadsDefaults) {
    TempDir dir;
    SettingsStore store(dir.file("data.ini"));
    AppState s = scribbled_state();
    store.load_all(s);
    EXPECT_EQ(s.loop, 0);
    EXPECT_EQ(s.tool_tip, 1);
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(s.favourite(n), 0) << n;
    EXPECT_FALSE(fs::exists(dir.file("data.ini"))) << "a load must not create the file";
}

// The marks are at 2 and 42, so the last flag is covered, and the keys have no spaces around '=',
// unlike those in full_file.
TEST(SettingsStore, OnlyFavouritesSectionStillYieldsSettingsDefaults) {
    TempDir dir;
    write_file(dir.file("data.ini"), "[favourites]\nfav2=1\nfav42=1\n");
    SettingsStore store(dir.file("data.ini"));
    AppState s = scribbled_state();
    store.load_all(s);
    EXPECT_EQ(s.loop, 0);
    EXPECT_EQ(s.tool_tip, 1);
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(s.favourite(n), n == 2 || n == 42 ? 1 : 0) << n;
}

// One mark must bring the other 41 flags into the file as explicit zeros. The settings section
// must stay absent, since a favourite save has no reason to store loop or tool_tip.
TEST(SettingsStore, FirstFavouriteOnFreshInstallWritesAll42KeysInOrder) {
    TempDir dir;
    SettingsStore store(dir.file("data.ini"));
    AppState s;
    store.load_all(s);
    s.favourite(7) = 1;
    ASSERT_TRUE(store.save_favourite(s, 7));

    const std::string text = read_file(dir.file("data.ini"));
    expect_whole_favourites_section(text, {7});
    EXPECT_TRUE(section_entries(text, "settings").empty()) << "only the favourites were saved";

    AppState back = scribbled_state();
    store.load_all(back);
    EXPECT_EQ(favourites(back), favourites(s));
    EXPECT_EQ(back.loop, 0);
    EXPECT_EQ(back.tool_tip, 1);
}

// The section must come through with its two entries: a loop save that filled it up to 42 keys
// would fail here, even though the loaded flags would be the same.
TEST(SettingsStore, LoopSaveLeavesFavouritesSectionAsItWas) {
    TempDir dir;
    write_file(dir.file("data.ini"), full_file);
    SettingsStore store(dir.file("data.ini"));
    const auto favourites_before = section_entries(full_file, "favourites");

    ASSERT_TRUE(store.save_loop(0));
    std::string text = read_file(dir.file("data.ini"));
    EXPECT_EQ(section_entries(text, "favourites"), favourites_before);
    EXPECT_EQ(section_entries(text, "extra"), section_entries(full_file, "extra"));
    AppState s;
    store.load_all(s);
    EXPECT_EQ(s.loop, 0);
    // 0 is what the file held. The default is 1, so a save that dropped the key would show here.
    EXPECT_EQ(s.tool_tip, 0);

    ASSERT_TRUE(store.save_loop(1));
    store.load_all(s);
    EXPECT_EQ(s.loop, 1);
    EXPECT_EQ(section_entries(read_file(dir.file("data.ini")), "favourites"), favourites_before);
}

// Three saves in a row, each building on the file the one before it left. Starting from marks 3
// and 41, clearing 3 and marking 12 must leave 12 and 41, with loop 1 and [extra] untouched by the
// favourite saves and the tour save.
TEST(SettingsStore, EachSaveKeepsTheKeysItDoesNotWrite) {
    TempDir dir;
    write_file(dir.file("data.ini"), full_file);
    SettingsStore store(dir.file("data.ini"));
    AppState s;
    store.load_all(s);
    s.favourite(3) = 0;
    ASSERT_TRUE(store.save_favourite(s, 3));
    s.favourite(12) = 1;
    ASSERT_TRUE(store.save_favourite(s, 12));
    ASSERT_TRUE(store.save_tour_done());

    AppState back = scribbled_state();
    store.load_all(back);
    EXPECT_EQ(back.loop, 1);
    EXPECT_EQ(back.tool_tip, 0);
    EXPECT_EQ(favourites(back), favourites(s));
    EXPECT_EQ(section_entries(read_file(dir.file("data.ini")), "extra"), section_entries(full_file, "extra"));
}

// Each SettingsStore here is a new object on the same path, standing for a separate run, so the
// value has to come from the file and not from anything a store remembers.
TEST(SettingsStore, TourDoneOnFreshInstallStaysDoneInLaterRuns) {
    TempDir dir;
    ASSERT_TRUE(SettingsStore(dir.file("data.ini")).save_tour_done());
    const auto settings = section_entries(read_file(dir.file("data.ini")), "settings");
    // Exactly one entry: saving the tour must not write loop along with it.
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0], std::make_pair(std::string("tool_tip"), std::string("0")));
    AppState next_run;
    SettingsStore(dir.file("data.ini")).load_all(next_run);
    EXPECT_EQ(next_run.tool_tip, 0);
}

// State and file disagree on loop, tool_tip and two flags. fav5, marked in memory alone, must be
// cleared because the flags are replaced and not merged; the settings must keep their values from
// memory.
TEST(SettingsStore, ReloadFavouritesReplacesFlagsAndLeavesSettingsAlone) {
    TempDir dir;
    write_file(dir.file("data.ini"), "[settings]\nloop=0\ntool_tip=1\n[favourites]\nfav9=1\n");
    SettingsStore store(dir.file("data.ini"));
    AppState s;
    s.loop = 1;
    s.tool_tip = 0;
    s.favourite(5) = 1;
    store.reload_favourites(s);
    EXPECT_EQ(s.loop, 1);
    EXPECT_EQ(s.tool_tip, 0);
    EXPECT_EQ(s.favourite(5), 0);
    EXPECT_EQ(s.favourite(9), 1);
}

// What a load makes of files that crashes, other programs or bad storage leave behind.
struct LeftoverCase {
    const char* name;
    // Fills the empty folder before a store is made on it; the fields below are what a load must
    // then give.
    std::function<void(const TempDir&)> make;
    int loop;
    int tool_tip;
    std::map<int, int> favourites;  // the others read 0
};

// Grows `text` to exactly `size` bytes with one line that starts with ';' and so sets no key. With
// 10 bytes of text and size 20: ';' makes 11, eight 'x' make 19 and the newline makes 20. `size`
// must be at least text.size() + 2, or the subtraction wraps round. The text should end in a
// newline so that the filler gets a line of its own.
std::string padded_to(std::string text, std::size_t size) {
    text += ";";
    text.append(size - text.size() - 1, 'x');
    return text + "\n";
}

const std::string good_file = "[settings]\nloop=1\ntool_tip=0\n[favourites]\nfav1=1\nfav2=1\n";

std::vector<LeftoverCase> leftover_cases() {
    // Each entry holds the name, the maker, then the expected loop, tool_tip and marked flags; 0,
    // 1 and {} are the plain defaults. Texts with a NUL inside are built with an explicit length,
    // because a std::string made from a plain literal would stop at the first NUL.
    return {
        {"stale temporary beside the file",
         [](const TempDir& d) {
             write_file(d.file("data.ini"), good_file);
             // The temporary disagrees with good_file on loop and marks fav40, so reading it in
             // place of data.ini, or mixing the two, would show in the expected values.
             write_file(d.file("data.ini.tmp-Ab12Cd"), "[settings]\nloop=0\n[favourites]\nfav40=1\n");
         },
         1, 0, {{1, 1}, {2, 1}}},
        {"stale temporary and no file",
         [](const TempDir& d) { write_file(d.file("data.ini.tmp-Ab12Cd"), good_file); }, 0, 1, {}},
        {"missing file", [](const TempDir&) {}, 0, 1, {}},
        {"folder where the file should be",
         [](const TempDir& d) { fs::create_directory(d.file("data.ini")); }, 0, 1, {}},
        {"empty file", [](const TempDir& d) { write_file(d.file("data.ini"), ""); }, 0, 1, {}},
        {"truncated inside a value",
         [](const TempDir& d) { write_file(d.file("data.ini"), "[settings]\nloop=1\ntool_tip=0\n[favourites]\nfav1=1\nfav2="); },
         1, 0, {{1, 1}}},
        {"truncated inside a section header",
         [](const TempDir& d) { write_file(d.file("data.ini"), "[settings]\nloop=1\ntool_tip=0\n[favou"); }, 1, 0, {}},
        {"NUL byte",
         [](const TempDir& d) { write_file(d.file("data.ini"), std::string("[settings]\nloop=1\n\0\n[favourites]\nfav1=1\n", 39)); },
         1, 1, {}},
        // The lines before the fault are read: a byte appended to a good file loses nothing.
        {"NUL byte appended",
         [](const TempDir& d) { write_file(d.file("data.ini"), good_file + std::string(1, '\0')); }, 1, 0, {{1, 1}, {2, 1}}},
        {"only NUL bytes", [](const TempDir& d) { write_file(d.file("data.ini"), std::string(512, '\0')); }, 0, 1, {}},
        {"section header without ]",
         [](const TempDir& d) { write_file(d.file("data.ini"), "[settings]\nloop=1\n[favourites\nfav1=1\n"); }, 1, 1, {}},
        {"file over 64 KB",
         [](const TempDir& d) { write_file(d.file("data.ini"), padded_to(good_file, core::settings_size_cap + 1)); },
         1, 0, {{1, 1}, {2, 1}}},
        {"file of exactly 64 KB",
         [](const TempDir& d) { write_file(d.file("data.ini"), padded_to(good_file, core::settings_size_cap)); },
         1, 0, {{1, 1}, {2, 1}}},
        {"numbers out of int range or not whole",
         [](const TempDir& d) {
             // Values at and just past the limits of int. tool_tip is 2147483648, one above the
             // maximum, and falls back to its default 1; loop is far too large and falls back to
             // 0. fav10 is one below the minimum. "+1" counts as a whole number equal to 1, so
             // fav9 is on, while "1.5", "0x1" and "1 1" are not whole numbers.
             write_file(d.file("data.ini"),
                        "[settings]\nloop=99999999999999999999\ntool_tip=2147483648\n[favourites]\n"
                        "fav1=-2147483648\nfav2=2147483647\nfav3=1.5\nfav4=0x1\nfav5=\nfav6= 7 \nfav7=one\n"
                        "fav8=2\nfav9=+1\nfav10=-2147483649\nfav11=1 1\n");
         },
         // Whole numbers in range other than 1 (fav1, fav2, fav6, fav8) read
         // as off: only 1 switches a flag on.
         0, 1, {{9, 1}}},
        {"Windows line ends and a UTF-8 signature",
         [](const TempDir& d) { write_file(d.file("data.ini"), "\xEF\xBB\xBF[settings]\r\nloop=1\r\n[favourites]\r\nfav4=1\r\n"); },
         1, 1, {{4, 1}}},
        {"a comment after a section header",
         [](const TempDir& d) {
             // Covers both comment marks, ';' after a space and '#' after a tab. If either header
             // were not recognised, the key below it would not be read from its section and the
             // expected value would be missing.
             write_file(d.file("data.ini"), "[settings] ; edited by hand\nloop=1\n[favourites]\t# mine\nfav5=1\n");
         },
         1, 1, {{5, 1}}},
        {"keys outside their section",
         [](const TempDir& d) { write_file(d.file("data.ini"), "loop=1\nfav1=1\n[favourites]\n[settings]\nfav2=1\n"); },
         0, 1, {}},
    };
}

// Runs each case in a folder of its own, so that nothing one case leaves behind can reach the
// next.
TEST(SettingsStore, LeftoverFilesLoadAsTheirUsableValuesOrDefaults) {
    for (const LeftoverCase& c : leftover_cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        SettingsStore store(dir.file("data.ini"));
        AppState s = scribbled_state();
        store.load_all(s);
        EXPECT_EQ(s.loop, c.loop);
        EXPECT_EQ(s.tool_tip, c.tool_tip);
        for (int n = 1; n <= 42; ++n) {
            const auto it = c.favourites.find(n);
            EXPECT_EQ(s.favourite(n), it == c.favourites.end() ? 0 : it->second) << "fav" << n;
        }
        // The two ways of reading must agree on the flags for damaged files too. Starting again
        // from the scribbled state shows that reload_favourites sets the flags itself, also when
        // the file gives none.
        AppState reloaded = scribbled_state();
        store.reload_favourites(reloaded);
        EXPECT_EQ(favourites(reloaded), favourites(s));
    }
}

TEST(SettingsStore, SaveOverAnyLeftoverFileWritesACleanFile) {
    for (const LeftoverCase& c : leftover_cases()) {
        // A save refuses to replace a folder, so this case cannot succeed here;
        // SaveThatCannotWriteKeepsOldFileAndReportsOnce covers it.
        if (std::string(c.name) == "folder where the file should be") continue;
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        SettingsStore store(dir.file("data.ini"));
        AppState s;
        // Loading first matters: the expected result is what could be read from the leftover file
        // plus mark 42, so the save must keep the recovered values and not fall back to defaults.
        store.load_all(s);
        s.favourite(42) = 1;
        ASSERT_TRUE(store.save_favourite(s, 42));
        AppState back = scribbled_state();
        store.load_all(back);
        EXPECT_EQ(favourites(back), favourites(s));
        EXPECT_EQ(back.loop, s.loop);
        EXPECT_EQ(back.tool_tip, s.tool_tip);
        // load_all also accepts damaged files as far as they can be read, so its success proves
        // little. read_settings_text returns true for a usable file, which shows that the fault
        // itself is gone.
        EXPECT_TRUE(core::read_settings_text(read_file(dir.file("data.ini")), back));
        EXPECT_TRUE(temporaries_in(dir.path()).empty()) << "stale temporaries are removed by a save";
    }
}

// Two copies of the app on one folder, each saving what it changed.
TEST(SettingsStore, TwoCopiesOnOneFolderKeepEachOthersChanges) {
    TempDir dir;
    write_file(dir.file("data.ini"), full_file);
    // Both stores load before either saves, so the second one's state goes out of date. The file
    // starts with marks 3 and 41; the first copy adds 5 and the second clears 41, which must leave
    // 3 and 5. Writing the second copy's 42 flags as it remembers them would erase 5.
    SettingsStore first(dir.file("data.ini")), second(dir.file("data.ini"));
    AppState a, b;
    first.load_all(a);
    second.load_all(b);

    a.favourite(5) = 1;
    ASSERT_TRUE(first.save_favourite(a, 5));
    a.loop = 0;
    ASSERT_TRUE(first.save_loop(0));
    b.favourite(41) = 0;
    ASSERT_TRUE(second.save_favourite(b, 41));

    const std::string text = read_file(dir.file("data.ini"));
    expect_whole_favourites_section(text, {3, 5});
    AppState back;
    ASSERT_TRUE(core::read_settings_text(text, back));
    EXPECT_EQ(back.loop, 0);
    EXPECT_EQ(back.tool_tip, 0);
    EXPECT_EQ(section_entries(text, "extra"), section_entries(full_file, "extra"));

    // The second copy's flags took on the first one's mark; its loop, shown
    // by the control on its screen, stays until its next load.
    EXPECT_EQ(b.favourite(5), 1);
    EXPECT_EQ(b.loop, 1);
    first.reload_favourites(a);
    EXPECT_EQ(favourites(a), favourites(b));
}

// A favourite save keeps the flags of a usable file, and writes those in
// memory where the file holds none to keep.
TEST(SettingsStore, FavouriteSaveKeepsTheFileFlagsOnlyWhenTheFileIsUsable) {
    // `marked` is what both the file and the memory must hold after hadith 3 is marked, with 9 and
    // 20 marked in memory beforehand. With the usable file that has fav9=1 and fav20=0, the file
    // wins and 3 and 9 remain. With a damaged file the memory wins and 3, 9 and 20 remain, even
    // where its text says fav9=0.
    const struct {
        const char* name;
        bool file;  // false: deleted since the load
        std::string text;
        std::vector<int> marked;
    } cases[] = {
        {"deleted", false, "", {3, 9, 20}},
        {"empty", true, "", {3, 9, 20}},
        {"NUL byte", true, std::string("[favourites]\nfav9=1\n\0\n", 22), {3, 9, 20}},
        {"section header without ]", true, "[favourites\nfav9=0\n", {3, 9, 20}},
        {"over 64 KB", true, padded_to("[favourites]\nfav9=0\n", core::settings_size_cap + 1), {3, 9, 20}},
        {"usable, another copy unmarked 20", true, "[favourites]\nfav9=1\nfav20=0\n", {3, 9}},
        {"usable, without the favourites section", true, "[settings]\nloop=1\n", {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // As loaded at the start: hadith 9 and 20 were marked.
        AppState s;
        // The state is set by hand and this store never loads before the save, so the save itself
        // has to find out whether the file is usable.
        s.favourite(9) = s.favourite(20) = 1;
        if (c.file) write_file(dir.file("data.ini"), c.text);
        SettingsStore store(dir.file("data.ini"));
        s.favourite(3) = 1;
        ASSERT_TRUE(store.save_favourite(s, 3));
        AppState back;
        store.load_all(back);
        std::vector<int> expected(42, 0);
        // favourites() leaves out slot 0, so hadith n sits at index n - 1.
        for (int n : c.marked) expected[static_cast<std::size_t>(n - 1)] = 1;
        EXPECT_EQ(favourites(back), expected);
        // The save also changes the caller's state: a flag another copy cleared in the file is
        // cleared in `s`, so the screen and the file agree afterwards.
        EXPECT_EQ(favourites(s), expected);
    }
}

// A damaged file: the favourites before the fault are read, the fault is said
// once, and the first save keeps the whole old file beside the new one.
TEST(SettingsStore, ADamagedFileGivesWhatPrecedesItsFaultAndIsKeptAtTheFirstSave) {
    const std::string marked = "[settings]\nloop=1\ntool_tip=0\n[favourites]\nfav5=1\nfav7=1\n";
    const struct {
        const char* name;
        std::string text;
        const char* fault;
    } cases[] = {
        {"a NUL byte appended", marked + std::string(1, '\0'), "line 7 holds a NUL byte"},
        {"a header without its ]", marked + "[settings\nloop=0\n", "line 7 is a section header without ']'"},
        {"Windows line ends, then a header without its ]",
         "[favourites]\r\nfav5=1\r\nfav7=1\r\n[settings\r\n", "line 4 is a section header without ']'"},
        {"over 64 KiB", padded_to(marked, core::settings_size_cap + 100), "larger than 65536 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("data.ini");
        write_file(path, c.text);
        SettingsStore store(path);
        AppState s;
        testing::internal::CaptureStderr();
        store.load_all(s);
        const std::string said_at_load = testing::internal::GetCapturedStderr();
        // Indexes 4 and 6 are hadith 5 and 7, the two marks that stand before the fault in each
        // case.
        EXPECT_EQ(favourites(s)[4], 1);
        EXPECT_EQ(favourites(s)[6], 1);
        EXPECT_EQ(line_count(said_at_load), 1) << said_at_load;
        EXPECT_NE(said_at_load.find(path + ": " + c.fault), std::string::npos) << said_at_load;
        EXPECT_NE(said_at_load.find(path + ".bad"), std::string::npos) << said_at_load;

        s.favourite(1) = 1;
        // One capture spans both saves, so the single line expected below proves that the second
        // save, which finds a good file, neither reports nor copies anything.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(store.save_favourite(s, 1));
        s.favourite(2) = 1;
        ASSERT_TRUE(store.save_favourite(s, 2));
        const std::string said_at_save = testing::internal::GetCapturedStderr();
        EXPECT_EQ(line_count(said_at_save), 1) << "only the first save keeps the old file: " << said_at_save;
        EXPECT_NE(said_at_save.find("kept as " + path + ".bad"), std::string::npos) << said_at_save;
        // Compared byte for byte with the original text, so the part after the fault is kept too,
        // although a load does not use it.
        EXPECT_EQ(read_file(path + ".bad"), c.text) << "the old file, whole";
        AppState back;
        ASSERT_TRUE(core::read_settings_text(read_file(path), back));
        std::vector<int> expected(42, 0);
        for (int n : {1, 2, 5, 7}) expected[static_cast<std::size_t>(n - 1)] = 1;
        EXPECT_EQ(favourites(back), expected);
    }
}

// A store given names for its messages (the browser's, whose file lives in
// its storage) says those, and still keeps the damaged file at its path.
TEST(SettingsStore, MessagesNameTheFileAndItsDamagedCopyAsTheyAreGiven) {
    TempDir dir;
    const std::string path = dir.file("data.ini");
    write_file(path, std::string("[favourites]\nfav5=1\n\0", 21));
    SettingsStore store(path, core::settings_lock_wait, {"stored data.ini", "stored data.ini.bad"});
    AppState s;
    testing::internal::CaptureStderr();
    store.load_all(s);
    s.favourite(1) = 1;
    ASSERT_TRUE(store.save_favourite(s, 1));
    const std::string said = testing::internal::GetCapturedStderr();
    // One line from the load, announcing that the file will be kept, and one from the save, once
    // it has been.
    EXPECT_EQ(line_count(said), 2) << said;
    EXPECT_NE(said.find("stored data.ini: line 3 holds a NUL byte; the settings before it are read, and the file is "
                        "kept as stored data.ini.bad at the first save"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the damaged stored data.ini is kept as stored data.ini.bad"), std::string::npos) << said;
    EXPECT_EQ(said.find(path), std::string::npos) << "the path is not named: " << said;
    // The names change the messages alone: the copy is still written beside the real path, with
    // ".bad" appended.
    EXPECT_EQ(read_file(path + ".bad"), std::string("[favourites]\nfav5=1\n\0", 21));

    // One that cannot be read is named so too.
    fs::create_directory(dir.file("folder"));
    SettingsStore unreadable(dir.file("folder"), core::settings_lock_wait, {"stored data.ini", ""});
    testing::internal::CaptureStderr();
    unreadable.load_all(s);
    const std::string said_unreadable = testing::internal::GetCapturedStderr();
    EXPECT_NE(said_unreadable.find("cannot read stored data.ini: a folder"), std::string::npos) << said_unreadable;
}

// Something there that cannot be read is never written over: the settings
// live in memory, and the app says once that they will not be kept.
TEST(SettingsStore, AFileThatCannotBeReadIsNeverWrittenOver) {
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* problem;
    } cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO"},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "a folder"},
        {"a file the user may not read",
         [](const std::string& p) {
             // The text has to be written before the mode is cleared, since afterwards an ordinary
             // user could not open the file for writing.
             write_file(p, "[favourites]\nfav5=1\n");
             ::chmod(p.c_str(), 0);
         },
         "unreadable (Permission denied)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a file the user may not read" && ::geteuid() == 0) continue;  // root reads it
        TempDir dir;
        const std::string path = dir.file("data.ini");
        c.make(path);
        SettingsStore store(path);
        AppState s;
        testing::internal::CaptureStderr();
        // For the FIFO this also checks that the load returns at all: a plain blocking open for
        // reading waits until some process opens the other end, and none does here.
        store.load_all(s);
        s.favourite(3) = 1;
        EXPECT_FALSE(store.save_favourite(s, 3));
        EXPECT_FALSE(store.save_loop(true));
        const std::string said = testing::internal::GetCapturedStderr();
        // The load and the two refused saves share one capture, so the problem must be reported
        // once for the store and not again at each attempt.
        EXPECT_EQ(line_count(said), 1) << said;
        EXPECT_NE(said.find("cannot read " + path + ": " + c.problem + "; settings are kept in memory only"),
                  std::string::npos)
            << said;
        EXPECT_EQ(s.favourite(3), 1) << "kept in memory";
        // A FIFO or a folder must not have been replaced by a regular file. The unreadable case is
        // a regular file from the start, so the second half of the condition exempts it.
        EXPECT_FALSE(fs::is_regular_file(path) && c.problem != std::string("unreadable (Permission denied)"));
        EXPECT_FALSE(fs::exists(path + ".bad"));
    }
}

// A failed save: returns false, keeps the old file and says so once on stderr.
struct FailureCase {
    const char* name;
    // Makes the place and returns the settings path to use.
    std::function<std::string(const TempDir&)> make;
    // Text that the message must contain: the system's error text for the first two cases, the
    // store's own words for the folder.
    const char* reason;
};

TEST(SettingsStore, SaveThatCannotWriteKeepsOldFileAndReportsOnce) {
    const std::vector<FailureCase> cases = {
        {"folder does not exist", [](const TempDir& d) { return d.file("missing/data.ini"); }, "No such file or directory"},
        {"path runs through a regular file",
         [](const TempDir& d) {
             write_file(d.file("plain"), "not a folder");
             return d.file("plain/data.ini");
         },
         "Not a directory"},
        {"a folder stands where the file should be",
         [](const TempDir& d) {
             fs::create_directory(d.file("data.ini"));
             write_file(d.file("data.ini/inside"), "kept");
             return d.file("data.ini");
         },
         "a folder, so it is not written over"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = c.make(dir);
        SettingsStore store(path);
        AppState s;
        s.loop = 1;
        s.favourite(4) = 1;
        // A copy taken before the saves, so that the checks below can tell whether a failed save
        // altered the caller's state.
        const AppState before = s;

        // Three different saves fail on one store, yet a single line is expected: the report is
        // shared between the kinds of save.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(store.save_favourite(s, 4));
        EXPECT_FALSE(store.save_loop(1));
        EXPECT_FALSE(store.save_tour_done());
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(line_count(said), 1) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(favourites(s), favourites(before));
        EXPECT_EQ(s.loop, before.loop);
        EXPECT_TRUE(temporaries_in(dir.path()).empty());
    }
    // Repeats the folder case outside the loop to look at the file inside it, which the loop does
    // not check. The capture just keeps the expected message out of the test output.
    TempDir dir;
    fs::create_directory(dir.file("data.ini"));
    write_file(dir.file("data.ini/inside"), "kept");
    testing::internal::CaptureStderr();
    SettingsStore(dir.file("data.ini")).save_loop(1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(dir.file("data.ini/inside")), "kept") << "the folder in the file's place is left alone";
}

// A full disk, made real by a file size limit in a child process: each write
// past the limit fails with EFBIG instead of raising SIGXFSZ.
TEST(SettingsStore, FullDiskKeepsOldFileAndReportsOnce) {
    // A damaged file is put back in its place when the new one cannot be written.
    const struct {
        const char* name;
        std::string text;
        // The damaged file gives one line more because its load already reports the fault, before
        // any save fails.
        int lines;  // said on stderr: the failure, and the damage at the load
    } cases[] = {{"a good file", full_file, 1}, {"a damaged file", full_file + std::string(1, '\0'), 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("data.ini");
        write_file(path, c.text);
        // The child's messages come back through a pipe because the size limit applies to regular
        // files: a message captured into a file would itself be cut off at 64 bytes.
        int err_pipe[2];
        ASSERT_EQ(::pipe(err_pipe), 0);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(err_pipe[1], STDERR_FILENO);
            ::close(err_pipe[0]);
            ::close(err_pipe[1]);
            ::signal(SIGXFSZ, SIG_IGN);
            // full_file is 84 bytes long, so a rewritten copy does not fit in 64, with or without
            // the 42 flags. The limit affects writes and not reads, so the load in the child still
            // sees the whole file.
            const rlimit limit{64, 64};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
            SettingsStore store(path);
            AppState s;
            store.load_all(s);
            s.favourite(20) = 1;
            const AppState before = s;
            int failures = 0;
            // Each save that returns false adds 1. The sum must be 3, since a save that claimed
            // success under this limit would have lost data silently.
            failures += !store.save_favourite(s, 20);
            failures += !store.save_loop(0);
            failures += !store.save_tour_done();
            // The child leaves through _exit so that it does not run the parent's cleanup, such as
            // the test framework's exit handlers, in a second process. The exit code tells the
            // parent which check failed.
            if (favourites(s) != favourites(before)) ::_exit(11);
            ::_exit(failures == 3 ? 0 : 12);
        }
        ::close(err_pipe[1]);
        std::string said;
        char buf[512];
        // Reads until the end of the pipe, which comes once no process holds the write end: the
        // parent has just closed its own, and the child's goes when it exits. Reading before
        // waitpid also means that the child cannot get stuck on a full pipe.
        for (ssize_t n; (n = ::read(err_pipe[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
        ::close(err_pipe[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit, 11: memory changed, 12: a save claimed success";

        EXPECT_EQ(read_file(path), c.text);
        // In the damaged case the old file may have been set aside as .bad during the attempt;
        // after the failure it must be back under its own name, with no copy left over.
        EXPECT_FALSE(fs::exists(path + ".bad"));
        EXPECT_TRUE(temporaries_in(dir.path()).empty());
        EXPECT_EQ(line_count(said), c.lines) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find("File too large"), std::string::npos) << said;
    }
}

// A process that holds the lock on `lock_path` until it is killed.
class LockHolder {
public:
    // Returns once the child has the lock or has failed to get it. The byte on the pipe is sent
    // after flock succeeds, so a caller that sees holds() can rely on the lock being taken. If the
    // child fails, it exits, the read finds the end of the pipe, and kill() reaps it and resets
    // the pid.
    explicit LockHolder(const std::string& lock_path) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // O_CREAT makes an empty lock file when there is none, which is what a killed process
            // then leaves behind.
            const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "r", 1) != 1) ::_exit(1);
            // pause returns after a handled signal, so the loop keeps the process, and with it the
            // lock, alive until SIGKILL.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        if (pid_ > 0 && ::read(ready[0], &byte, 1) != 1) kill();
        ::close(ready[0]);
    }
    ~LockHolder() { kill(); }
    bool holds() const { return pid_ > 0; }
    // The lock dies with it; the lock file stays.
    void kill() {
        // This guard lets the destructor follow an explicit kill(). It also matters because
        // kill(2) with pid -1 signals every process the user may signal, not none.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Marks the child as gone, so a second call does nothing and cannot hit an unrelated
        // process that was given the same pid.
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// A lock not had within the wait: the save goes ahead without it, says so
// once, naming the lock file, and keeps what it keeps with the lock.
TEST(SettingsStore, SaveWithoutTheLockWhenItCannotBeHadSaysSoOnce) {
    const struct {
        const char* name;
        // The holder is handed out through the reference because the process has to outlive the
        // maker. The other two cases leave it null.
        std::function<void(const TempDir&, std::unique_ptr<LockHolder>&)> make;
    } cases[] = {
        {"held by another process past the wait",
         [](const TempDir& d, std::unique_ptr<LockHolder>& holder) {
             holder = std::make_unique<LockHolder>(d.file("data.ini.lock"));
         }},
        {"a folder in the lock file's place", [](const TempDir& d, auto&) { fs::create_directory(d.file("data.ini.lock")); }},
        {"a link in the lock file's place",
         [](const TempDir& d, auto&) { fs::create_symlink(d.file("elsewhere"), d.file("data.ini.lock")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir.file("data.ini"), full_file);
        // Declared after `dir`, so it is destroyed first: the locking process is dead before its
        // folder is removed.
        std::unique_ptr<LockHolder> holder;
        c.make(dir, holder);
        if (holder) {
            ASSERT_TRUE(holder->holds());
        }
        // What may be the other process's save in progress.
        write_file(dir.file("data.ini.tmp-Ab12Cd"), "[favourites]\nfav40=1\n");
        SettingsStore store(dir.file("data.ini"));
        AppState s;
        store.load_all(s);

        testing::internal::CaptureStderr();
        EXPECT_TRUE(store.save_loop(0));
        s.favourite(7) = 1;
        EXPECT_TRUE(store.save_favourite(s, 7));
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(line_count(said), 1) << said;
        EXPECT_NE(said.find("cannot lock " + dir.file("data.ini.lock") + ": "), std::string::npos) << said;
        AppState back;
        store.load_all(back);
        EXPECT_EQ(back.loop, 0);
        EXPECT_EQ(back.tool_tip, 0);
        // 3 and 41 come from full_file and 7 from the save without the lock. fav40 stands in the
        // temporary alone and must not find its way in.
        for (int n = 1; n <= 42; ++n) EXPECT_EQ(back.favourite(n), n == 3 || n == 7 || n == 41 ? 1 : 0) << n;
        EXPECT_EQ(section_entries(read_file(dir.file("data.ini")), "extra"), section_entries(full_file, "extra"));
        // An open with O_CREAT that followed the link would have created this target.
        EXPECT_FALSE(fs::exists(dir.file("elsewhere"))) << "the link is not followed";
        // Checked where another process really holds the lock, since then the temporary may belong
        // to a save still under way. The two other cases make no claim about it.
        if (holder) {
            EXPECT_EQ(temporaries_in(dir.path()), std::vector<std::string>{"data.ini.tmp-Ab12Cd"})
                << "a temporary beside a held lock is left alone";
        }
    }
}

// A lock file left behind, by a killed copy of the app or anything else,
// stops neither a start nor a save, and no save writes to it.
TEST(SettingsStore, LockFileLeftBehindStopsNothing) {
    const struct {
        const char* name;
        const char* contents;  // nullptr: left by a process killed while it held the lock
    } cases[] = {
        {"left by a killed process", nullptr},
        {"holding text", "12345\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string lock = dir.file("data.ini.lock");
        write_file(dir.file("data.ini"), full_file);
        write_file(dir.file("data.ini.tmp-Ab12Cd"), "[favourites]\nfav40=1\n");
        if (c.contents) {
            write_file(lock, c.contents);
        } else {
            // The holder lives in this block alone. Its destructor kills the process at the
            // closing brace, so the lock is free again, with the file still there, before the
            // store below is made.
            LockHolder holder(lock);
            ASSERT_TRUE(holder.holds());
        }
        ASSERT_TRUE(fs::exists(lock));

        // The capture starts before the store is made, so a complaint at the start would be caught
        // as well as one from the three saves.
        testing::internal::CaptureStderr();
        SettingsStore store(dir.file("data.ini"));
        AppState s;
        store.load_all(s);
        EXPECT_EQ(s.loop, 1);
        EXPECT_TRUE(store.save_loop(0));
        s.favourite(7) = 1;
        EXPECT_TRUE(store.save_favourite(s, 7));
        EXPECT_TRUE(store.save_tour_done());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the lock was had";

        AppState back;
        store.load_all(back);
        EXPECT_EQ(back.loop, 0);
        EXPECT_EQ(back.favourite(7), 1);
        // The file's old text must still be there afterwards, and a file that was empty must stay
        // empty: the lock is on the file, not in its contents.
        EXPECT_EQ(read_file(lock), c.contents ? c.contents : "");
        EXPECT_TRUE(temporaries_in(dir.path()).empty()) << "stale temporaries are removed under the lock";
    }
}

// A save redone on the text another copy stored since keeps both changes.
TEST(SettingsStore, MergeRedoesASaveOnTheTextStoredSince) {
    // A settings file as the app writes it: loop and the tour, then all 42 flags.
    const auto text_of = [](bool loop, bool tool_tip, std::set<int> marked) {
        // Built from empty text with the values in a fixed order, so two texts with the same
        // settings are equal byte for byte; the comparison of the flags at the end of the test
        // depends on this.
        std::vector<core::SettingsValue> values{{"settings", "loop", loop}, {"settings", "tool_tip", tool_tip}};
        for (int n = 1; n <= 42; ++n) values.push_back({"favourites", "fav" + std::to_string(n), marked.count(n) ? 1 : 0});
        return core::write_settings_text("", values);
    };
    // The text both copies started from: loop off, the tour still to be shown, hadith 3 marked. A
    // change is whatever differs from this.
    const std::string base = text_of(false, true, {3});
    struct Case {
        const char* what;
        std::string ours;
        std::string fresh;
        std::string merged;
    };
    // A value that `ours` changed against `base` wins; the others come from `fresh`. For "one
    // cleared, one marked", ours cleared 3 and fresh added 6, which leaves 6 alone. "no change
    // here" adds a blank line, so the texts differ while no value does, and fresh wins throughout.
    // If fresh is empty or damaged, ours is kept, and even the fav6 before the NUL is not taken
    // over.
    const Case cases[] = {
        {"nobody saved since", text_of(false, true, {3, 5}), base, text_of(false, true, {3, 5})},
        {"each marked one", text_of(false, true, {3, 5}), text_of(false, true, {3, 6}), text_of(false, true, {3, 5, 6})},
        {"one cleared, one marked", text_of(false, true, {}), text_of(false, true, {3, 6}), text_of(false, true, {6})},
        {"both cleared the same", text_of(false, true, {}), text_of(false, true, {}), text_of(false, true, {})},
        {"loop here, the tour there", text_of(true, true, {3}), text_of(false, false, {3}), text_of(true, false, {3})},
        {"no change here", base + "\n", text_of(false, true, {3, 9}), text_of(false, true, {3, 9})},
        {"nothing stored", text_of(false, true, {3, 5}), "", text_of(false, true, {3, 5})},
        {"damaged stored text", text_of(false, true, {3, 5}), std::string("[favourites]\nfav6=1\0", 20),
         text_of(false, true, {3, 5})},
    };
    const auto state_of = [](const std::string& text) {
        AppState s;
        core::read_settings_text(text, s);
        return s;
    };
    for (const Case& c : cases) {
        const std::string merged = core::merge_settings_text(base, c.ours, c.fresh);
        // Loop and the tour are compared as loaded values, so a difference in spacing or blank
        // lines around them does not fail a case.
        const AppState got = state_of(merged);
        const AppState want = state_of(c.merged);
        EXPECT_EQ(got.loop, want.loop) << c.what;
        EXPECT_EQ(got.tool_tip, want.tool_tip) << c.what;
        for (int n = 1; n <= 42; ++n) EXPECT_EQ(got.favourite(n), want.favourite(n)) << c.what << ", hadith " << n;
        // The flags stay in order, all 42 of them.
        const std::string flags = merged.substr(merged.find("[favourites]"));
        // The flags are compared as text from their header to the end of the file, so a wrong
        // order, a missing or repeated key, or anything added after them fails, which a comparison
        // of loaded values could miss.
        EXPECT_EQ(flags, c.merged.substr(c.merged.find("[favourites]"))) << c.what;
    }
}

}  // namespace
