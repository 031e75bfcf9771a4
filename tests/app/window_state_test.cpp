// The window's size, place and full-screen state between runs: the file's
// text and its checks, the file itself, and fitting a saved window to the
// displays there are now.
#include "app/window_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/app_harness.h"

namespace platform {
// Failures show the place, not its bytes.
void PrintTo(const WindowPlace& p, std::ostream* os) {
    *os << p.width << "x" << p.height << " at " << p.x << "," << p.y << (p.full_screen ? " full screen" : "")
        << (p.maximized ? " maximized" : "");
}
}  // namespace platform

namespace {

using platform::Rect;
using platform::WindowPlace;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Order of fields in a WindowPlace here: x, y, width, height, full_screen, maximized.
TEST(WindowStateText, ReadsWhatItWritesAndSkipsCommentsAndOtherKeys) {
    const WindowPlace place{-1200, 40, 600, 1000, true, false};
    WindowPlace read;
    std::string error;
    ASSERT_TRUE(app::parse_window_state(app::window_state_text(place), read, error)) << error;
    EXPECT_EQ(read, place);
    // Loose spacing, CRLF line ends, a blank line, width ahead of x and the unknown key display
    // must all be taken. The numbers sit on their bounds: 64 and 16384 for sizes, 32767 and -32767
    // for places.
    const std::string by_hand =
        "; edited\r\n[window]\r\n  width = 64\r\n\r\nheight=16384\r\nx = 32767\r\ny = -32767\r\n"
        "maximized = 1\r\nfull_screen = 0\r\ndisplay = 2\r\n";
    // read still holds the first place, which differs in every field, so the comparison below
    // shows that each one was overwritten.
    ASSERT_TRUE(app::parse_window_state(by_hand, read, error)) << error;
    EXPECT_EQ(read, (WindowPlace{32767, -32767, 64, 16384, false, true}));
}

TEST(WindowStateText, RefusesCorruptAndHostileTextSayingWhatIsWrong) {
    const std::string good = app::window_state_text({10, 20, 700, 900, false, false});
    // Swaps the first match in the good text, so a case breaks one thing. If from is not there,
    // find gives npos and replace throws std::out_of_range, which fails the test.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // The error is looked for inside the message and need not be all of it. The case with a zero
    // byte passes its length, 3, because a plain literal would end at that byte.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {with("width = 700", "width = -700"), "line 6: width '-700' is not a whole number from 64 to 16384"},
        {with("height = 900", "height = 0"), "line 7: height '0' is not a whole number from 64 to 16384"},
        {with("x = 10", "x = 99999999999999999999"), "line 4: x '99999999999999999999' is not a whole number"},
        {with("y = 20", "y = 1e3"), "line 5: y '1e3' is not a whole number"},
        {with("y = 20", "y = 32768"), "line 5: y '32768' is not a whole number from -32767 to 32767"},
        {with("full_screen = 0", "full_screen = 2"), "line 8: full_screen '2' is not a whole number from 0 to 1"},
        {with("width = 700", "width ="), "line 6: width '' is not a whole number"},
        {with("width = 700", "width 700"), "line 6: 'width 700' is not 'key = value'"},
        {with("[window]", "[display]"), "line 3: '[display]' is not the [window] section"},
        {with("maximized = 0\n", ""), "has no maximized"},
        {"", "has no x"},
        {good + std::string("\0\x01\xff", 3), "holds binary data, not text"},
        {"\x89PNG\r\n\x1a\n\x7f\x80\x81", "line 1: '?PNG' is not 'key = value'"},
        {good + std::string(5000, '#'), "is larger than 4096 bytes"},
    };
    for (const auto& c : cases) {
        // Width 3 and height 4 are below the allowed 64, so this place cannot be mistaken for one
        // read from a file.
        WindowPlace out{1, 2, 3, 4, true, true};
        std::string error;
        EXPECT_FALSE(app::parse_window_state(c.text, out, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(out, (WindowPlace{1, 2, 3, 4, true, true})) << "a refused file changes nothing";
    }
}

// The blocks share one path and run in order, each with a new WindowStateFile as in a new run of
// the app. What one block leaves on disk is where the next one starts.
TEST(WindowStateFile, IsWrittenOnlyWhenTheWindowChangedAndNeverOverSomethingElse) {
    testing_support::TempDir dir;
    const std::string path = dir.file(app::window_state_file);
    std::string problem;
    {
        // No file yet: the default window, silently; a window left as it
        // opened writes nothing, a changed one writes the file.
        app::WindowStateFile file(path);
        EXPECT_FALSE(file.load(problem));
        EXPECT_EQ(problem, "");
        const WindowPlace opened{100, 50, 720, 1000, false, false};
        // opened_as sets the place that save compares with: the same place writes nothing, while a
        // change of full_screen alone is enough to write the file.
        file.opened_as(opened);
        file.save(opened, problem);
        EXPECT_FALSE(std::filesystem::exists(path));
        file.save({100, 50, 720, 1000, true, false}, problem);
        EXPECT_EQ(problem, "");
    }
    {
        app::WindowStateFile file(path);
        EXPECT_EQ(file.load(problem), (WindowPlace{100, 50, 720, 1000, true, false}));
        EXPECT_EQ(problem, "");
    }
    {
        // A corrupt file: one line naming it and what is wrong; it is replaced
        // once the window changes.
        std::ofstream(path) << "width = -5\n";
        app::WindowStateFile file(path);
        EXPECT_FALSE(file.load(problem));
        EXPECT_EQ(problem, "window state " + path +
                               ": line 1: width '-5' is not a whole number from 64 to 16384; the window opens at "
                               "its default size and place");
        file.opened_as({0, 0, 720, 1280, false, false});
        file.save({5, 5, 720, 1280, false, false}, problem);
        WindowPlace saved;
        std::string error;
        // A leftover width = -5 would make the parser refuse the text, so a good parse shows that
        // the file was replaced, not added to.
        EXPECT_TRUE(app::parse_window_state(slurp(path), saved, error)) << error;
        EXPECT_EQ(saved, (WindowPlace{5, 5, 720, 1280, false, false}));
    }
    {
        // A folder in its place is told and left alone.
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        app::WindowStateFile file(path);
        EXPECT_FALSE(file.load(problem));
        EXPECT_NE(problem.find(path + ": is a folder;"), std::string::npos) << problem;
        file.opened_as({0, 0, 720, 1280, false, false});
        // The place is not the opened one, yet differs says no: with a folder on the path there is
        // nothing to save to.
        EXPECT_FALSE(file.differs({5, 5, 720, 1280, false, false}));
        file.save({5, 5, 720, 1280, false, false}, problem);
        // load left its message in problem, so the empty string here shows that save clears it.
        EXPECT_EQ(problem, "");
        EXPECT_TRUE(std::filesystem::is_directory(path));
    }
}

TEST(WindowPlaceOnDisplays, ComesBackInsideTheDisplayThatHoldsItsMiddle) {
    const std::vector<Rect> displays = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
    // Off the right edge: the middle, 3100 and 950, lies on the second display, so x becomes 3200
    // - 600 = 2600 and y 1024 - 900 = 124. Centred: (1920 - 600) / 2 = 660 and (1050 - 900) / 2 =
    // 75. Shrunk: the height becomes 945, nine tenths of 1050, and the width 720 * 945 / 1280 =
    // 531, rounded down.
    const struct {
        const char* what;
        WindowPlace saved;
        // True keeps width and height even on a display that is too small: 1280 does not fit in
        // 1050, so y stops at 0 and the bottom hangs over.
        bool keep_size;
        WindowPlace fitted;
    } cases[] = {
        {"inside: as saved", {100, 50, 600, 900, false, false}, false, {100, 50, 600, 900, false, false}},
        {"on the second display", {2000, 10, 600, 900, true, false}, false, {2000, 10, 600, 900, true, false}},
        {"partly off the right edge", {2800, 500, 600, 900, false, false}, false, {2600, 124, 600, 900, false, false}},
        {"above the top", {50, -300, 600, 900, false, true}, false, {50, 0, 600, 900, false, true}},
        {"on no display: centred on the first", {9000, 9000, 600, 900, false, false}, false,
         {660, 75, 600, 900, false, false}},
        {"taller than its display: shrunk, keeping its shape", {10, 10, 720, 1280, false, false}, false,
         {10, 10, 531, 945, false, false}},
        {"a given size is kept", {10, 10, 720, 1280, false, false}, true, {10, 0, 720, 1280, false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::fit_to_displays(c.saved, displays, c.keep_size), c.fitted) << c.what;
    }
    EXPECT_EQ(platform::fit_to_displays(cases[0].saved, {}, false), cases[0].saved) << "no display known";
}

}  // namespace
