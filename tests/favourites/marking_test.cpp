// Marking and unmarking the shown hadith with the favourite control.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "content/catalogue.h"
#include "support/app_harness.h"

namespace {

using testing_support::AppHarness;

// The favourite control in whichever of its two forms it is; nullptr unless
// exactly one exists.
const scene::Element* favourite_control(scene::Scene& scene) {
    // elements() includes inactive elements, so a form that was merely put away beside the shown
    // one would count as a second and give nullptr. Callers thereby also check that a toggle swaps
    // the control instead of adding to it.
    const scene::Element* found = nullptr;
    int forms = 0;
    for (const scene::Element* e : scene.elements()) {
        if (e->kind() == "btn_favourite" || e->kind() == "btn_favourite_1") {
            found = e;
            ++forms;
        }
    }
    return forms == 1 ? found : nullptr;
}

// Line ends are kept so that a whole line can be searched for: "fav7 = 1\r\n" becomes "fav7=1\n".
std::string without_spaces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r') out += c;
    }
    return out;
}

// The position is noted once and used for all three taps, because the kind changes with each tap
// and the place must not.
TEST(MarkingTest, EachTapTogglesOnceInPlace) {
    AppHarness app;
    app.open_from_list(7);
    const scene::Element* control = favourite_control(app.scene());
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->kind(), "btn_favourite");
    const double x = control->x, y = control->y;

    // What each tap must leave behind, in order. Starting from unmarked, the third tap shows that
    // the control can be marked again after being cleared.
    const struct {
        const char* form_after;
        int flag_after;
    } taps[] = {{"btn_favourite_1", 1}, {"btn_favourite", 0}, {"btn_favourite_1", 1}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.form_after);
        app.tap(x + 10, y + 10);
        control = favourite_control(app.scene());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->kind(), t.form_after);
        EXPECT_EQ(control->x, x);
        EXPECT_EQ(control->y, y);
        EXPECT_EQ(app.state().favourite(7), t.flag_after);
    }
    // Toggling hadith 7 must not touch the flag of any other hadith.
    for (int n = 1; n <= 42; ++n) {
        if (n != 7) {
            EXPECT_EQ(app.state().favourite(n), 0) << n;
        }
    }
}

TEST(MarkingTest, AHeldPressTogglesOnce) {
    AppHarness app;
    app.open_from_list(12);
    const scene::Element* control = favourite_control(app.scene());
    ASSERT_NE(control, nullptr);
    const double x = control->x + 10, y = control->y + 10;
    app.press(x, y);
    // The control reacts to the press itself, so the finger is kept down for five frames to show
    // that neither holding nor lifting toggles it again.
    app.frames(5);
    app.release(x, y);
    EXPECT_EQ(favourite_control(app.scene())->kind(), "btn_favourite_1");
    EXPECT_EQ(app.state().favourite(12), 1);
}

TEST(MarkingTest, MarkingWritesAllKeysAndSurvivesARestart) {
    // Declared outside the inner block so that the folder outlives the first app and the later
    // ones find its file.
    testing_support::TempDir data;
    {
        AppHarness app("[favourites]\nfav3 = 1\n", {}, data.path());
        app.open_from_list(7);
        app.tap("btn_favourite");
        const std::string text = without_spaces(app.settings_text());
        for (int n = 1; n <= 42; ++n) {
            // The newline on each side makes this match a complete line, value included. The
            // section header before the keys supplies the leading newline for the first one.
            const std::string line = "\n" + content::favourite_key(n) + "=" + (n == 3 || n == 7 ? "1" : "0") + "\n";
            EXPECT_NE(text.find(line), std::string::npos) << line;
        }
    }
    // With an empty settings text the harness leaves the existing file as it is, so this app
    // starts from what the first one wrote.
    AppHarness restarted("", {}, data.path());
    EXPECT_EQ(restarted.state().favourite(7), 1);
    EXPECT_EQ(restarted.state().favourite(3), 1);
    EXPECT_EQ(restarted.state().favourite(8), 0);

    // Hadith 7 comes up marked; unmarking writes 0 and keeps the other keys.
    restarted.open_from_list(7);
    ASSERT_NE(favourite_control(restarted.scene()), nullptr);
    EXPECT_EQ(favourite_control(restarted.scene())->kind(), "btn_favourite_1");
    restarted.tap("btn_favourite_1");
    AppHarness again("", {}, data.path());
    EXPECT_EQ(again.state().favourite(7), 0);
    EXPECT_EQ(again.state().favourite(3), 1);
}

TEST(MarkingTest, AFavouriteSwipedAwayFromShowsTheNextHadithsForm) {
    AppHarness app("[favourites]\nfav7 = 1\n");
    app.open_from_list(7);
    ASSERT_EQ(favourite_control(app.scene())->kind(), "btn_favourite_1");
    // The control belongs to whichever hadith is shown, so the swipe has to change its form even
    // though nothing was tapped.
    app.drag(600, 500, 300, 500);  // to hadith 8, not a favourite
    EXPECT_EQ(app.state().hadith, 8);
    EXPECT_EQ(favourite_control(app.scene())->kind(), "btn_favourite");
    app.tap("btn_favourite");
    EXPECT_EQ(app.state().favourite(8), 1);
    EXPECT_EQ(app.state().favourite(7), 1);
}

// In the two frames before a favourite opens no hadith is shown: a press then
// flips the control and rewrites the file but changes no flag.
TEST(MarkingTest, WithNoHadithShownOnlyTheControlFlips) {
    AppHarness app("[favourites]\nfav7 = 1\n");
    app.tap("btn_favourites");
    app.tap("btn_hadith07");
    ASSERT_EQ(app.scene().screen(), "reader");
    ASSERT_EQ(app.state().hadith, 0);
    // With the file gone, finding the line again at the end proves that the press wrote the whole
    // file and did not just leave the old one.
    std::remove(app.settings_path().c_str());
    // No frame may be run before this press: two frames after entry the favourite opens and hadith
    // is no longer 0.
    app.press(favourite_control(app.scene())->x + 10, favourite_control(app.scene())->y + 10);
    EXPECT_EQ(favourite_control(app.scene())->kind(), "btn_favourite_1");
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(app.state().favourite(n), n == 7 ? 1 : 0) << n;
    EXPECT_NE(without_spaces(app.settings_text()).find("\nfav7=1\n"), std::string::npos);
}

}  // namespace
