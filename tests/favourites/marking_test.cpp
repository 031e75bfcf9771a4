// Marking and unmarking the shown hadith with the favourite control.
#include <gtest/gtest.h>

#include "support/app_harness.h"

namespace {

using testing_support::AppHarness;

// The favourite control in whichever of its two forms it is.
const scene::Element* favourite_control(scene::Scene& scene) {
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

class MarkingTest : public ::testing::Test {
protected:
    // The reader with hadith `n` as the shown one.
    void show(int n) {
        app.tap("btn_start");
        ASSERT_EQ(app.scene().screen(), "reader");
        app.state().hadith = n;
    }
    AppHarness app;
};

TEST_F(MarkingTest, EachTapTogglesOnceInPlace) {
    show(7);
    const scene::Element* control = favourite_control(app.scene());
    ASSERT_NE(control, nullptr);
    const double x = control->x, y = control->y;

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
    for (int n = 1; n <= 42; ++n) {
        if (n != 7) {
            EXPECT_EQ(app.state().favourite(n), 0) << n;
        }
    }
}

TEST_F(MarkingTest, AHeldPressDoesNotToggleAgain) {
    show(12);
    const scene::Element* control = favourite_control(app.scene());
    ASSERT_NE(control, nullptr);
    app.press(control->x + 10, control->y + 10);
    app.frames(5);
    app.release(control->x + 10, control->y + 10);
    EXPECT_EQ(favourite_control(app.scene())->kind(), "btn_favourite_1");
    EXPECT_EQ(app.state().favourite(12), 1);
}

TEST_F(MarkingTest, WithNoHadithShownOnlyTheControlFlips) {
    show(0);
    app.tap("btn_favourite");
    ASSERT_NE(favourite_control(app.scene()), nullptr);
    EXPECT_EQ(favourite_control(app.scene())->kind(), "btn_favourite_1");
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(app.state().favourite(n), 0) << n;
}

}  // namespace
