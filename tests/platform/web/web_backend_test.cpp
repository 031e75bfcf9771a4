// The browser backend's own logic, natively, over a stand-in for the page's
// functions (browser.h) that records each call: what is drawn, fetched ahead,
// released and played, and when a sound counts as playing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/web/browser.h"
#include "platform/web/web_renderer.h"
#include "platform/web/web_sound.h"
#include "platform/web/web_system.h"

namespace {

struct Page {
    std::vector<std::string> calls;
    int arrivals = 0;
    bool sound_ended = false;
    int open_url_result = 1;
};
Page page;

}  // namespace

extern "C" {
void web_begin_frame(int r, int g, int b) {
    page.calls.push_back("begin " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
}
void web_draw_image(const char* name, double x, double y, double opacity) {
    page.calls.push_back("image " + std::string(name) + " " + std::to_string(int(x)) + " " + std::to_string(int(y)) +
                         " " + std::to_string(opacity));
}
void web_fill_rect(double, double, double, double, int, int, int) { page.calls.push_back("rect"); }
void web_draw_text(int heading, int pixels, const char* lines, double, double, int, int, int) {
    page.calls.push_back("text " + std::to_string(heading) + " " + std::to_string(pixels) + " " + lines);
}
void web_end_frame() { page.calls.push_back("end"); }
void web_load_ahead(const char* names) { page.calls.push_back("ahead " + std::string(names)); }
void web_release_image(const char* name) { page.calls.push_back("release " + std::string(name)); }
void web_release_images_except(const char* kept) { page.calls.push_back("keep " + std::string(kept)); }
int web_take_arrivals() { return page.arrivals > 0 ? (page.arrivals--, 1) : 0; }
void web_sound_play(const char* url, int looping, double frames, int rate) {
    page.calls.push_back("play " + std::string(url) + (looping ? " looping" : "") +
                         (frames > 0 ? " " + std::to_string(static_cast<long long>(frames)) + "@" + std::to_string(rate) : ""));
}
void web_sound_stop() { page.calls.push_back("stop"); }
void web_sound_pause() { page.calls.push_back("pause"); }
void web_sound_resume() { page.calls.push_back("resume"); }
int web_sound_ended() { return page.sound_ended; }
void web_keep_awake() { page.calls.push_back("awake"); }
int web_open_url(const char* url) {
    page.calls.push_back("open " + std::string(url));
    return page.open_url_result;
}
void web_quit() { page.calls.push_back("quit"); }
}

namespace {

using platform::Size;

class WebBackend : public testing::Test {
protected:
    void SetUp() override { page = Page{}; }

    std::map<std::string, Size> sizes = {{"page", {720, 1000}}, {"button", {100, 50}}, {"big", {1024, 1024}}};
    platform::web::WebRenderer renderer{[this](const std::string& image) -> std::optional<Size> {
                                            auto it = sizes.find(image);
                                            if (it == sizes.end()) return std::nullopt;
                                            return it->second;
                                        },
                                        720, 1280};
};

TEST_F(WebBackend, DrawsOnlyImagesThatShowAndTextInItsFontSize) {
    renderer.begin_frame();
    renderer.draw_image("page", 0, 0, 1);
    renderer.draw_image("page", 720, 0, 1);     // beside the screen
    renderer.draw_image("page", -720, 0, 1);    // wholly off to the left
    renderer.draw_image("button", 10, 1279, 2);  // its top row shows; opacity capped at 1
    renderer.draw_image("button", 10, 10, 0);    // transparent
    renderer.draw_image("missing", 10, 10, 1);   // the pack has none
    renderer.draw_text(platform::Font::small, "a#b", 5, 5, {});
    renderer.end_frame();
    EXPECT_EQ(page.calls, (std::vector<std::string>{"begin 24,24,32", "image page 0 0 1.000000",
                                                     "image button 10 1279 1.000000",
                                                     "text 0 " + std::to_string(platform::font_pixels(platform::Font::small)) + " a#b",
                                                     "end"}));
}

TEST_F(WebBackend, FetchesAheadWhatFitsInItsBoundMostWantedFirst) {
    // 720 x 1000 x 4 is 2.75 MiB: two pages fit in 6 MiB; the 4 MiB image
    // after them does not, the small button after it still does.
    renderer.decode_ahead({"page", "missing", "page", "big", "button"});
    ASSERT_EQ(page.calls.size(), 1u);
    EXPECT_EQ(page.calls[0], "ahead page\npage\nbutton\n");
}

TEST_F(WebBackend, KeepsWhatTheScreenShowsAtAReleasePointAndTellsArrivals) {
    platform::DrawList shown;
    shown.begin_frame();
    shown.draw_image("page", 0, 0, 1);
    shown.draw_image("button", 0, 0, 0);  // drawn at no opacity: not shown
    shown.end_frame();
    renderer.release_textures_except(shown);
    renderer.release_texture("button");
    EXPECT_EQ(page.calls, (std::vector<std::string>{"keep page\n", "release button"}));
    page.arrivals = 1;
    EXPECT_TRUE(renderer.take_arrivals());
    EXPECT_FALSE(renderer.take_arrivals());
}

TEST_F(WebBackend, ASoundPlaysUntilItRunsOutAndIsThenNotPausedButOver) {
    platform::web::WebSound sound([](int id) {
        return id == 7 ? platform::web::SoundFile{"pack/sounds/7.wav", 99429, 8000} : platform::web::SoundFile{};
    });
    sound.play(7, 10, false);
    EXPECT_TRUE(sound.now_playing().playing);
    sound.pause_all();
    EXPECT_TRUE(sound.now_playing().paused);
    // Paused, it is still the sound in hand even if the page's source ended.
    page.sound_ended = true;
    EXPECT_TRUE(sound.now_playing().playing);
    sound.resume_all();
    EXPECT_FALSE(sound.now_playing().playing);
    // Pausing a sound that ran out ends it instead.
    sound.pause_all();
    EXPECT_FALSE(sound.now_playing().playing);
    // The page is told the length the sound's file gives.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"play pack/sounds/7.wav 99429@8000", "pause", "resume", "stop"}));

    // A sound the pack has not got plays nothing; a loop is asked as one.
    page = Page{};
    sound.play(8, 10, false);
    EXPECT_FALSE(sound.now_playing().playing);
    sound.play(7, 10, true);
    EXPECT_TRUE(sound.now_playing().looping);
    EXPECT_EQ(page.calls, (std::vector<std::string>{"play pack/sounds/7.wav looping 99429@8000"}));
}

TEST_F(WebBackend, OpensOnlySafeAddressesAndAsksForTheWakeLockOnce) {
    platform::web::WebSystem system;
    EXPECT_FALSE(system.open_url("javascript:alert(1)"));
    EXPECT_TRUE(system.open_url("https://example.org/contact"));
    system.keep_display_awake();
    system.keep_display_awake();
    system.quit();
    EXPECT_TRUE(system.quit_requested());
    EXPECT_EQ(system.opened_urls(), (std::vector<std::string>{"https://example.org/contact"}));
    EXPECT_EQ(page.calls, (std::vector<std::string>{"open https://example.org/contact", "awake", "quit"}));
}

}  // namespace
