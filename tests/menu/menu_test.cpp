// Tests of the menu screen, its buttons, the back key and the Menu button.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "demo_pack.h"
#include "menu/menu.h"
#include "scene/scene.h"
#include "support/app_harness.h"

namespace {

namespace fs = std::filesystem;
using testing_support::AppHarness;

// A fresh menu has all five active; tests that return to the menu check them together.
const char* const menu_buttons[] = {"btn_start", "btn_favourites", "btn_intro", "btn_contact", "btn_quit"};

std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

// Starts from a file with values unlike the defaults, overwrites the state by hand, replaces the
// file and enters the menu again. What is then left shows which values the entry clears, which it
// reads from the file and which it leaves alone.
TEST(Menu, EveryEntryClearsHandOverValuesAndRereadsTheSettingsFile) {
    AppHarness h("[settings]\nloop=1\ntool_tip=0\n[favourites]\nfav3=1\n");
    ASSERT_EQ(h.scene().screen(), "menu");
    EXPECT_EQ(h.state().loop, 1);
    EXPECT_EQ(h.state().tool_tip, 0);
    EXPECT_EQ(h.state().favourite(3), 1);

    // A reference, so the checks after the second entry read the app's live state and not a copy.
    core::AppState& s = h.state();
    s.hadith = 5;
    s.selected_btn = 4;
    s.selected_btn_temp = 6;
    s.btn_pressed = 7;
    s.just_swiped = 1;
    s.favourite_selected = 1;
    s.hadith_length = 900;
    s.timer = 50;
    s.playing = 501;
    s.favourite(20) = 1;  // in memory only: the file is what counts on entry
    // Changed from outside the app between two entries.
    std::ofstream(h.settings_path()) << "[favourites]\nfav10=1\n";

    h.scene().go_to("menu");
    h.frames();

    EXPECT_EQ(s.hadith, 0);
    EXPECT_EQ(s.selected_btn, 0);
    EXPECT_EQ(s.selected_btn_temp, 0);
    EXPECT_EQ(s.btn_pressed, 0);
    EXPECT_EQ(s.just_swiped, 0);
    EXPECT_EQ(s.favourite_selected, 0);
    EXPECT_EQ(s.hadith_length, 0);
    EXPECT_EQ(s.timer, 0);
    EXPECT_EQ(s.playing, 501) << "the segment position is the reader's, not reset by the menu";
    // The new file has no settings section, so both values fall back to their defaults: loop from
    // 1 to 0 and tool_tip from 0 to 1.
    EXPECT_EQ(s.loop, 0);
    EXPECT_EQ(s.tool_tip, 1);
    for (int n = 1; n <= 42; ++n) EXPECT_EQ(s.favourite(n), n == 10 ? 1 : 0) << n;
    for (const char* b : menu_buttons) EXPECT_TRUE(h.scene().exists(b)) << b;
}

TEST(Menu, BackKeyEndsTheAppWithoutWritingSettings) {
    // An empty text means that no settings file exists. The list of files shows that none is
    // created on the way out, and the text that an existing one is not rewritten.
    for (const std::string text : {"", "[settings]\nloop = 1\n\n[favourites]\nfav2 = 1\n"}) {
        SCOPED_TRACE(text.empty() ? "no settings file" : "with a settings file");
        AppHarness h(text);
        const auto files_before = files_in(fs::path(h.settings_path()).parent_path());
        ASSERT_FALSE(h.system().quit_requested());
        h.back();
        EXPECT_TRUE(h.system().quit_requested());
        EXPECT_EQ(files_in(fs::path(h.settings_path()).parent_path()), files_before);
        EXPECT_EQ(h.settings_text(), text);
        EXPECT_EQ(h.system().keep_awake_calls, 0);
    }
}

TEST(Menu, StartKeepsTheDisplayAwakeAndOpensTheReaderWithTheList) {
    AppHarness h;
    // Planted as if left over from a favourite. Start has to clear it, or the reader would take
    // the entry for a hand-over.
    h.state().favourite_selected = 1;
    EXPECT_EQ(h.system().keep_awake_calls, 0) << "only Start switches power saving off";
    h.tap("btn_start");
    h.frames();
    EXPECT_EQ(h.scene().screen(), "reader");
    EXPECT_EQ(h.state().favourite_selected, 0);
    EXPECT_EQ(h.system().keep_awake_calls, 1);
    EXPECT_FALSE(h.system().quit_requested());
}

TEST(Menu, IntroAndContactButtonsOpenTheirScreens) {
    for (const auto& [button, screen] : {std::pair{"btn_intro", "intro"}, std::pair{"btn_contact", "contact"}}) {
        AppHarness h;
        h.tap(button);
        h.frames();
        EXPECT_EQ(h.scene().screen(), screen);
        EXPECT_FALSE(h.system().quit_requested());
    }
}

TEST(Menu, QuitButtonEndsTheApp) {
    AppHarness h;
    h.tap("btn_quit");
    EXPECT_TRUE(h.system().quit_requested());
    // The harness started without a settings file, so finding one now would mean that quitting had
    // saved something.
    EXPECT_FALSE(fs::exists(h.settings_path()));
}

TEST(Menu, MenuButtonSilencesTheReaderAndReturnsToAFreshMenu) {
    AppHarness h("[settings]\ntool_tip=0\n");
    h.tap("btn_start");
    h.frames();
    ASSERT_EQ(h.scene().screen(), "reader");
    // The reader's sound state is set up by hand, so the test does not depend on a recitation
    // being started through the controls.
    h.sound().play(5, core::sound_priority, false);
    h.state().paused = 1;
    h.state().audio_playing = 1;
    h.state().hadith = 5;
    // Written after the reader was entered, so loop can only become 1 if the menu reads the file
    // again.
    std::ofstream(h.settings_path()) << "[settings]\ntool_tip=0\nloop=1\n";
    // Textures may have been released already on the way here, so only the rise in the count
    // matters.
    const int releases_before = h.renderer().texture_releases();

    h.tap("btn_menu");
    h.frames();

    EXPECT_EQ(h.scene().screen(), "menu");
    EXPECT_EQ(h.sound().sounding_count(), 0);
    EXPECT_TRUE(h.sound().playing().empty());
    EXPECT_EQ(h.state().paused, 0);
    EXPECT_EQ(h.state().audio_playing, 0);
    EXPECT_GT(h.renderer().texture_releases(), releases_before);
    EXPECT_EQ(h.state().hadith, 0);
    EXPECT_EQ(h.state().loop, 1) << "the menu's entry reads the file again";
    for (const char* b : menu_buttons) EXPECT_TRUE(h.scene().exists(b)) << b;
}

// The menu's behaviour alone on a scene, with probes that note what each
// platform call saw, to check the order of the Menu button's five steps.
class MenuOnly : public ::testing::Test {
protected:
    // The probe runs before the real call and so notes the state as the menu left it. on_stop has
    // to be set before the first stop_all(), since calling an empty std::function throws.
    struct Sound : platform::headless::HeadlessSound {
        std::function<void()> on_stop;
        void stop_all() override {
            on_stop();
            HeadlessSound::stop_all();
        }
    };
    struct Renderer : platform::headless::HeadlessRenderer {
        std::function<void()> on_release;
        void release_textures() override {
            on_release();
            HeadlessRenderer::release_textures();
        }
    };

    MenuOnly()
        : pack(tools::demo_pack_in_memory(catalogue)),
          store(dir.file("data.ini")),
          services{state, catalogue, store, pack, sound, system, ""} {
        menu::register_menu(registry, services);
        // Notes the step together with both sound flags and whether the swipe controller is still
        // there. The scene is reached through this at the time of the call, so the probes can be
        // made before the scene exists.
        auto note = [this](const std::string& what) {
            steps.push_back(what + " paused=" + std::to_string(state.paused) + " audio=" +
                            std::to_string(state.audio_playing) + (scene->exists("swipe_controller") ? " swipe" : ""));
        };
        sound.on_stop = [note] { note("stop"); };
        renderer.on_release = [note] { note("release"); };
        // No reader is registered in this fixture, so the controller is defined here with a
        // handler whose only job is to reveal a per-frame tick.
        registry.define("swipe_controller", 0, false)
            .on(scene::Event::every_frame, [this](scene::Scene&, scene::Element&) { steps.push_back("swipe frame"); });
        // The menu's layout is built as the screen is entered.
        registry.of("btn_start").on(scene::Event::created,
                                    [this](scene::Scene&, scene::Element&) { steps.push_back("menu entered"); });
        // Made last, when the menu's behaviour and all the probes are already in the registry.
        scene = std::make_unique<scene::Scene>(registry, pack, pack, renderer, 720, 1280);
    }

    // Press and release go into separate frames, and the notes are cleared in between. What
    // remains in steps comes from the release frame alone, in which the whole sequence has to
    // happen.
    void tap_menu_button() {
        scene::Element* b = scene->find("btn_menu");
        ASSERT_NE(b, nullptr);
        const double x = b->x + b->width / 2, y = b->y + b->height / 2;
        scene->queue_input({platform::InputEvent::Type::press, x, y});
        scene->frame();
        steps.clear();
        scene->queue_input({platform::InputEvent::Type::release, x, y});
        scene->frame();
    }

    // Members are built in this order, so dir comes before the store that needs its path, and
    // services comes after the objects it is made from.
    testing_support::TempDir dir;
    content::Catalogue catalogue;
    content::ContentPack pack;
    core::AppState state;
    core::SettingsStore store;
    Sound sound;
    Renderer renderer;
    platform::headless::HeadlessSystem system;
    core::Services services;
    scene::BehaviourRegistry registry;
    std::unique_ptr<scene::Scene> scene;
    std::vector<std::string> steps;
};

// The order can be read from the notes. The stop still sees paused=1 and audio=1, so it comes
// before the clearing; the release sees both at 0 with the controller present, so it comes after
// the clearing and before the removal. A late removal would add a "swipe frame".
TEST_F(MenuOnly, MenuButtonStopsThenClearsThenReleasesThenRemovesSwipeControllerThenEntersMenu) {
    scene->start("reader");
    scene->create("swipe_controller", 0, 0);
    state.paused = 1;
    state.audio_playing = 1;
    tap_menu_button();
    // The swipe controller is gone before the frame's per-frame handlers run,
    // so it does not tick once more in the frame that leaves the reader.
    EXPECT_EQ(steps, (std::vector<std::string>{"stop paused=1 audio=1 swipe", "release paused=0 audio=0 swipe",
                                               "menu entered"}));
    EXPECT_EQ(scene->screen(), "menu");
}

TEST_F(MenuOnly, MenuButtonWorksWithoutASwipeController) {
    scene->start("reader");
    tap_menu_button();
    // The same three notes without the "swipe" suffix: a missing controller neither stops the
    // sequence nor changes its order.
    EXPECT_EQ(steps, (std::vector<std::string>{"stop paused=0 audio=0", "release paused=0 audio=0", "menu entered"}));
}

// The favourites screen, built over the menu, puts btn_start away and
// handles the back key itself: the quit button then leaves it alone instead
// of ending the app.
TEST_F(MenuOnly, BackKeyOverTheFavouritesScreenDoesNotEndTheApp) {
    scene->start("menu");
    // Only the active state of btn_start differs between the two back presses, so it alone
    // accounts for the first being left alone and the second ending the app.
    scene->set_active("btn_start", false);
    scene->queue_input({platform::InputEvent::Type::back, 0, 0});
    scene->frame();
    EXPECT_FALSE(system.quit_requested());
    scene->set_active("btn_start", true);
    scene->queue_input({platform::InputEvent::Type::back, 0, 0});
    scene->frame();
    EXPECT_TRUE(system.quit_requested());
}

}  // namespace
