// The SDL backends in this process, on SDL's offscreen video and disk audio
// drivers: pixels drawn, textures released and reloaded, sound reaching the
// device, input turned into the app's events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "content/rules.h"
#include "e2e/sdl_events.h"
#include "platform/sdl/image_cache.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_picture.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/sdl_window_watch.h"
#include "support/app_harness.h"

namespace {

using platform::sdl::Picture;
using platform::sdl::SdlRenderer;

void write_wav(const std::string& path, int seconds_tenths) {
    const int rate = 22050, n = rate * seconds_tenths / 10;
    std::ofstream w(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { w.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { w.write(reinterpret_cast<const char*>(&v), 2); };
    w << "RIFF";
    u32(36 + n * 2);
    w << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    w << "data";
    u32(n * 2);
    for (int k = 0; k < n; ++k) {
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(9000 * std::sin(k * 2 * M_PI * 440.0 / rate))));
    }
}

void write_png(const std::string& path, int w, int h, SDL_Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// A PNG without an alpha channel (colour type 2).
void write_rgb_png(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 100, 50));
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Red across, green down: a picture where a shift or a blur shows.
void write_gradient_png(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            const Uint8 px[4] = {static_cast<Uint8>(255 * x / (w - 1)), static_cast<Uint8>(255 * y / (h - 1)), 100, 255};
            std::memcpy(row + 4 * x, px, 4);
        }
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

bool near(platform::Color a, platform::Color b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class SdlBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new testing_support::TempDir();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", dir_->file("audio.raw").c_str(), 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        IMG_Init(IMG_INIT_PNG);
        ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
        write_png(dir_->file("red.png"), 100, 50, {255, 0, 0, 255});
        write_png(dir_->file("green.png"), 100, 50, {0, 255, 0, 255});
        write_png(dir_->file("glass.png"), 100, 50, {0, 0, 255, 128});
        write_rgb_png(dir_->file("plain.png"), 100, 50);
        write_gradient_png(dir_->file("gradient.png"), 200, 100);
        write_png(dir_->file("strip.png"), 100, 61, {255, 0, 0, 255});
        write_png(dir_->file("blue.png"), 720, 1280, {0, 0, 255, 255});
        write_wav(dir_->file("7.wav"), 20);
        write_wav(dir_->file("short.wav"), 1);
    }
    static void TearDownTestSuite() {
        Mix_CloseAudio();
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
        delete dir_;
    }

    static platform::sdl::DrawingAssets assets() {
        return {[](const std::string& image) {
                    return image == "nothing" ? std::string() : dir_->file(image + ".png");
                },
                {}, HADITH_TEST_FONT, HADITH_TEST_FONT};
    }

    // Captures one frame drawn by `draw` and reads it back.
    static Picture frame_of(SdlRenderer& r, const std::function<void()>& draw) {
        std::string error;
        const std::string path = dir_->file("frame.png");
        EXPECT_TRUE(r.capture(
            [&] {
                r.begin_frame();
                draw();
                r.end_frame();
            },
            path, error))
            << error;
        Picture p;
        EXPECT_TRUE(platform::sdl::load_picture(path, p));
        return p;
    }

    static testing_support::TempDir* dir_;
};

testing_support::TempDir* SdlBackend::dir_ = nullptr;

platform::sdl::WindowOptions window_of(int w, int h) {
    platform::sdl::WindowOptions o(content::screen_width, content::screen_height);
    o.width = w;
    o.height = h;
    o.vsync = false;
    return o;
}

// Opens a 720 x 1280 window on the renderer `driver`; false when that one is
// not to be had here.
bool open_on(const char* driver, platform::sdl::SdlWindow& window, std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
    const bool opened = window.open(window_of(720, 1280), error);
    SDL_RendererInfo info{};
    const bool as_asked =
        opened && SDL_GetRendererInfo(window.renderer(), &info) == 0 && std::string(info.name) == driver;
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    return as_asked;
}

TEST_F(SdlBackend, DrawsImagesWithOpacityAndRectangles) {
    platform::sdl::SdlWindow window;
    std::string error;
    ASSERT_TRUE(window.open(window_of(720, 1280), error)) << error;
    SdlRenderer r(window.renderer(), assets(), 720, 1280);
    const Picture p = frame_of(r, [&] {
        r.draw_image("red", 10, 10, 1.0);
        r.draw_image("red", 10, 100, 0.5);
        r.draw_image("red", 10, 200, 0.0);
        r.draw_image("nothing", 0, 0, 1.0);
        r.draw_image("no_such_file", 0, 0, 1.0);
        r.fill_rect(300, 300, 20, 20, {0, 200, 0});
    });
    ASSERT_EQ(p.width, 720);
    ASSERT_EQ(p.height, 1280);
    const platform::Color bg = SdlRenderer::clear_color;
    EXPECT_TRUE(near(p.at(5, 5), bg));
    EXPECT_TRUE(near(p.at(50, 30), {255, 0, 0}));
    EXPECT_TRUE(near(p.at(109, 59), {255, 0, 0}));
    EXPECT_TRUE(near(p.at(111, 30), bg));  // the image keeps its own size
    EXPECT_TRUE(near(p.at(50, 120), {static_cast<std::uint8_t>((255 + bg.r) / 2), static_cast<std::uint8_t>(bg.g / 2),
                                     static_cast<std::uint8_t>(bg.b / 2)}));
    EXPECT_TRUE(near(p.at(50, 220), bg));
    EXPECT_TRUE(near(p.at(310, 310), {0, 200, 0}));
    EXPECT_TRUE(near(p.at(321, 310), bg));
}

// Images are kept in the formats each renderer makes textures from fastest
// (bytes R, G, B, A for OpenGL): whatever the format, every renderer shows
// the same colours, opaque, with transparency and drawn faded.
TEST_F(SdlBackend, EveryRendererShowsImagesInTheirOwnColours) {
    auto draw = [](SdlRenderer& r) {
        r.draw_image("plain", 0, 0, 1.0);
        r.draw_image("glass", 0, 100, 1.0);
        r.draw_image("gradient", 0, 200, 1.0);
        r.draw_image("red", 300, 0, 0.5);
    };
    const std::pair<int, int> points[] = {{50, 25}, {50, 125}, {10, 210}, {150, 250}, {190, 290}, {350, 25}};
    std::vector<std::vector<platform::Color>> seen;
    for (const char* driver : {"software", "opengl"}) {
        platform::sdl::SdlWindow window;
        std::string error;
        if (!open_on(driver, window, error)) {
            if (std::string(driver) == "software") FAIL() << error;
            GTEST_SKIP() << "no " << driver << " renderer here";
        }
        SdlRenderer r(window.renderer(), assets(), 720, 1280);
        const Picture p = frame_of(r, [&] { draw(r); });
        std::vector<platform::Color> at;
        for (const auto& [x, y] : points) at.push_back(p.at(x, y));
        seen.push_back(at);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(near(seen[0][0], {200, 100, 50})) << "the opaque image as it is";
    for (std::size_t i = 0; i < std::size(points); ++i) {
        EXPECT_TRUE(near(seen[0][i], seen[1][i])) << "at " << points[i].first << "," << points[i].second;
    }
}

// A release keeps the textures of what the screen still shows, images and
// text lines alike, and drops the rest; a dropped one loads again when drawn.
TEST_F(SdlBackend, ReleasesKeepWhatTheScreenShowsAndReloadTheRest) {
    platform::sdl::SdlWindow window;
    std::string error;
    ASSERT_TRUE(window.open(window_of(720, 1280), error)) << error;
    SdlRenderer r(window.renderer(), assets(), 720, 1280);
    frame_of(r, [&] {
        r.draw_image("red", 0, 0, 1.0);
        r.draw_image("blue", 0, 100, 1.0);
        r.draw_text(platform::Font::small, "cached#kept", 0, 500, {255, 255, 255});
    });
    EXPECT_EQ(r.texture_count(), 4u);
    platform::DrawList still_shown;
    still_shown.draw_image("red", 0, 0, 1.0);
    still_shown.draw_text(platform::Font::small, "kept", 0, 500, {255, 255, 255});
    r.release_textures();
    EXPECT_EQ(r.texture_count(), 4u) << "the drop waits for what the screen shows";
    r.release_textures_except(still_shown);
    EXPECT_EQ(r.texture_count(), 2u);
    EXPECT_TRUE(r.holds_texture("red"));
    EXPECT_FALSE(r.holds_texture("blue"));
    r.release_textures_except(platform::DrawList());
    EXPECT_EQ(r.texture_count(), 0u);
    const Picture p = frame_of(r, [&] { r.draw_image("red", 0, 0, 1.0); });
    EXPECT_EQ(r.texture_count(), 1u);
    EXPECT_TRUE(near(p.at(50, 25), {255, 0, 0}));
}

// Offscreen, an OpenGL present waits for nothing, and a texture destroyed
// while presented frames that draw it are still queued would live on in them:
// there a release first waits for those frames to be drawn, once for all it
// drops, and only when something was presented since. The software renderer
// draws as it is asked and never waits.
TEST_F(SdlBackend, OffscreenOnOpenGlATextureGoesOnlyOnceTheFramesDrawingItAreDrawn) {
    for (const char* driver : {"software", "opengl"}) {
        platform::sdl::SdlWindow window;
        std::string error;
        if (!open_on(driver, window, error)) {
            if (std::string(driver) == "software") FAIL() << error;
            GTEST_SKIP() << "no " << driver << " renderer here";
        }
        const bool waits = std::string(driver) == "opengl";
        SdlRenderer r(window.renderer(), assets(), 720, 1280);
        auto frame = [&r] {
            r.begin_frame();
            r.draw_image("red", 0, 0, 1.0);
            r.draw_image("blue", 0, 100, 1.0);
            r.draw_text(platform::Font::small, "a line", 0, 500, {255, 255, 255});
            r.end_frame();
        };
        platform::DrawList red_only;
        red_only.draw_image("red", 0, 0, 1.0);
        const struct {
            const char* step;
            std::function<void()> run;
            std::size_t waits_after;
        } steps[] = {
            {"three frames that drop nothing", [&] { frame(); frame(); frame(); }, 0},
            {"a release of the blue image and the line", [&] { r.release_textures_except(red_only); }, 1},
            {"another release with nothing presented since", [&] { r.release_texture("red"); }, 1},
            {"a frame, then the red image dropped", [&] { frame(); r.release_texture("red"); }, 2},
            {"a frame, then every texture", [&] { frame(); r.release_all_textures(); }, 3},
        };
        for (const auto& step : steps) {
            step.run();
            EXPECT_EQ(r.waits_for_drawing(), waits ? step.waits_after : 0u) << driver << ": " << step.step;
        }
        EXPECT_EQ(r.texture_count(), 0u) << driver;
    }
}

// An image wholly off the screen shows nothing: it is not even loaded.
TEST_F(SdlBackend, ImagesWhollyOffTheScreenAreNotLoaded) {
    platform::sdl::SdlWindow window;
    std::string error;
    ASSERT_TRUE(window.open(window_of(720, 1280), error)) << error;
    platform::sdl::DrawingAssets sized = assets();
    sized.image_size = [](const std::string&) { return std::optional<platform::Size>(platform::Size{100, 50}); };
    SdlRenderer r(window.renderer(), sized, 720, 1280);
    frame_of(r, [&] {
        r.draw_image("red", 720, 0, 1.0);
        r.draw_image("red", -100, 0, 1.0);
        r.draw_image("green", 0, 1280, 1.0);
        r.draw_image("glass", 0, -50, 1.0);
    });
    EXPECT_EQ(r.texture_count(), 0u);
    const Picture p = frame_of(r, [&] { r.draw_image("red", 680, 1250, 1.0); });
    EXPECT_TRUE(r.holds_texture("red")) << "partly on the screen";
    EXPECT_TRUE(near(p.at(700, 1270), {255, 0, 0}));
}

// Decoded ahead on the worker, an image is only taken in the frame that makes
// its texture; the worker stops at the bound; opaque images are told apart;
// a file that cannot be read is tried once.
TEST_F(SdlBackend, TheImageCacheDecodesAheadWithinItsBound) {
    using platform::sdl::ImageCache;
    const std::size_t one = 100 * 50 * 4;
    ImageCache cache(2 * one);
    cache.want({{"red", dir_->file("red.png"), one},
                {"blue", dir_->file("blue.png"), 720 * 1280 * 4},
                {"green", dir_->file("green.png"), one},
                {"glass", dir_->file("glass.png"), one}});
    // Waits for the worker, as long as a loaded machine may make it take.
    for (int i = 0; i < 500 && !(cache.holds("red") && cache.holds("green")); ++i) SDL_Delay(10);
    ASSERT_TRUE(cache.holds("red") && cache.holds("green"));
    EXPECT_FALSE(cache.holds("blue")) << "does not fit: passed over for the smaller ones after it";
    EXPECT_FALSE(cache.holds("glass")) << "beyond the bound";
    EXPECT_EQ(cache.take_decoded_ahead(), 2);
    EXPECT_EQ(cache.bytes(), 2 * one);

    std::string error;
    bool decoded_now = true;
    auto red = cache.take("red", dir_->file("red.png"), error, decoded_now);
    ASSERT_NE(red, nullptr);
    EXPECT_FALSE(decoded_now);
    EXPECT_FALSE(cache.holds("red")) << "its texture holds it now";
    EXPECT_TRUE(red->opaque);

    struct Case {
        const char* image;
        bool opaque;
    };
    for (const Case c : {Case{"glass", false}, Case{"plain", true}, Case{"blue", true}}) {
        auto decoded = cache.take(c.image, dir_->file(std::string(c.image) + ".png"), error, decoded_now);
        ASSERT_NE(decoded, nullptr) << c.image << ": " << error;
        EXPECT_TRUE(decoded_now) << c.image;
        EXPECT_EQ(decoded->opaque, c.opaque) << c.image;
    }
    auto missing = cache.take("missing", dir_->file("missing.png"), error, decoded_now);
    EXPECT_EQ(missing, nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(decoded_now);
    cache.take("missing", dir_->file("missing.png"), error, decoded_now);
    EXPECT_FALSE(decoded_now) << "not tried again";
}

// Held while the picture moves, the worker starts nothing; a frame that needs
// an image meanwhile still gets it, and once let go the worker goes on.
TEST_F(SdlBackend, AHeldImageCacheDecodesNothingAheadUntilLetGo) {
    using platform::sdl::ImageCache;
    const std::size_t one = 100 * 50 * 4;
    ImageCache cache(4 * one);
    cache.hold(true);
    cache.want({{"red", dir_->file("red.png"), one}, {"green", dir_->file("green.png"), one}});
    SDL_Delay(200);
    EXPECT_FALSE(cache.holds("red") || cache.holds("green"));
    EXPECT_EQ(cache.take_decoded_ahead(), 0);
    std::string error;
    bool decoded_now = false;
    EXPECT_NE(cache.take("green", dir_->file("green.png"), error, decoded_now), nullptr) << error;
    EXPECT_TRUE(decoded_now);
    cache.hold(false);
    for (int i = 0; i < 500 && !cache.holds("red"); ++i) SDL_Delay(10);
    EXPECT_TRUE(cache.holds("red"));
}

// Kept scaled to the window's pixels, an image takes what its copy takes
// within the bound; another scale makes the wanted images again. Scaled up,
// the bound grows with the copies, so that the same images fit.
TEST_F(SdlBackend, TheImageCacheKeepsImagesScaledToTheWindow) {
    using platform::sdl::ImageCache;
    ImageCache cache(1 << 20);
    cache.scale_to(0.5);
    EXPECT_EQ(cache.bytes_for(100, 50), 50u * 25 * 4);
    cache.want({{"red", dir_->file("red.png"), cache.bytes_for(100, 50)}});
    for (int i = 0; i < 500 && cache.bytes() != 50u * 25 * 4; ++i) SDL_Delay(10);
    EXPECT_EQ(cache.bytes(), 50u * 25 * 4);
    cache.scale_to(0.25);
    for (int i = 0; i < 500 && cache.bytes() != 25u * 13 * 4; ++i) SDL_Delay(10);
    EXPECT_EQ(cache.bytes(), 25u * 13 * 4) << "made again at the new scale, and only at it";
    std::string error;
    bool decoded_now = true;
    auto red = cache.take("red", dir_->file("red.png"), error, decoded_now);
    ASSERT_NE(red, nullptr) << error;
    EXPECT_FALSE(decoded_now);
    EXPECT_TRUE(red->scaled);
    EXPECT_EQ(red->surface->w, 25);
    EXPECT_EQ(red->surface->h, 13);
    EXPECT_EQ(cache.bound(), 1u << 20) << "scaled down, the bound stays";
    cache.scale_to(1.5);
    EXPECT_EQ(cache.bound(), static_cast<std::size_t>((1 << 20) * 2.25));
    const SDL_Surface* small = red->surface;
    Uint32 middle = 0;
    std::memcpy(&middle, static_cast<const Uint8*>(small->pixels) + 6 * small->pitch + 12 * 4, 4);
    platform::Color c;
    SDL_GetRGB(middle, small->format, &c.r, &c.g, &c.b);
    EXPECT_TRUE(near(c, {255, 0, 0}));
}

// Where the window's scale needs filtering, an image is drawn from a copy
// scaled once to the window, and shows as the filtered draw of the whole
// image would, but for its edges' rounding to whole pixels; a resize makes
// the copies again. At 1:1 and whole multiples it is drawn as it always was.
TEST_F(SdlBackend, AtAScaleThatFiltersImagesAreDrawnFromCopiesScaledOnce) {
    const std::string path = dir_->file("gradient.png");
    // The picture of the gradient at (40, 60) from our renderer, and the
    // image's own texture drawn there straight by SDL, as it always was.
    auto compare = [&](platform::sdl::SdlWindow& window, SdlRenderer& r, int texture_w, int texture_h, bool exact) {
        const std::string size = std::to_string(texture_w) + "x" + std::to_string(texture_h);
        std::vector<std::uint8_t> ours, theirs;
        int w = 0, h = 0;
        r.begin_frame();
        r.draw_image("gradient", 40, 60, 1.0);
        r.end_frame();
        ASSERT_TRUE(r.read_window(ours, w, h));
        ASSERT_EQ(r.texture_size("gradient").value_or(platform::Size{}).w, texture_w) << size;
        EXPECT_EQ(r.texture_size("gradient").value_or(platform::Size{}).h, texture_h) << size;

        SDL_Renderer* sdl = window.renderer();
        SDL_Texture* plain = IMG_LoadTexture(sdl, path.c_str());
        ASSERT_NE(plain, nullptr) << SDL_GetError();
        SDL_SetTextureScaleMode(plain, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_SetRenderDrawColor(sdl, SdlRenderer::clear_color.r, SdlRenderer::clear_color.g,
                               SdlRenderer::clear_color.b, 255);
        SDL_RenderClear(sdl);
        const SDL_FRect dst{40, 60, 200, 100};
        SDL_RenderCopyF(sdl, plain, nullptr, &dst);
        SDL_RenderPresent(sdl);
        SDL_DestroyTexture(plain);
        ASSERT_TRUE(r.read_window(theirs, w, h));
        ASSERT_EQ(ours.size(), theirs.size());
        long apart = 0;
        double total = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const int d = std::abs(ours[i] - theirs[i]);
            total += d;
            if (d > 8) ++apart;
        }
        if (exact) {
            EXPECT_EQ(apart + static_cast<long>(total), 0) << size;
        } else {
            // Only where the edges round: at most a window pixel's row or
            // column along each side, 4 bytes a pixel.
            EXPECT_LE(apart, 4L * 2 * (texture_w + texture_h + 2)) << size;
            EXPECT_LT(total / static_cast<double>(ours.size()), 0.1) << size;
        }
    };
    struct Case {
        int w, h;
        int texture_w, texture_h;
        bool exact;
    };
    // 1:1, twice the size, and the default window on a 1920x1080 display (scale 0.758).
    for (const Case c : {Case{720, 1280, 200, 100, true}, Case{1440, 2560, 200, 100, true},
                         Case{546, 972, 152, 76, false}}) {
        platform::sdl::SdlWindow window;
        std::string error;
        ASSERT_TRUE(window.open(window_of(c.w, c.h), error)) << error;
        SdlRenderer r(window.renderer(), assets(), 720, 1280);
        compare(window, r, c.texture_w, c.texture_h, c.exact);
        if (c.exact) continue;
        SDL_SetWindowSize(window.window(), 360, 640);
        SDL_PumpEvents();
        compare(window, r, 100, 50, false);
    }
}

// Parts of a page laid one below the other, each copied at the pixel its
// place rounds to, leave no gap between them wherever they are dragged to.
TEST_F(SdlBackend, ScaledImagesLaidEdgeToEdgeLeaveNoGap) {
    platform::sdl::SdlWindow window;
    std::string error;
    ASSERT_TRUE(window.open(window_of(546, 972), error)) << error;
    SdlRenderer r(window.renderer(), assets(), 720, 1280);
    // 61 px at 0.758 is 46.3 window pixels: a length rounded down would leave gaps.
    for (double y = 100; y < 104; y += 0.13) {
        r.begin_frame();
        r.draw_image("strip", 40, y, 1.0);
        r.draw_image("strip", 40, y + 61, 1.0);
        r.end_frame();
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(r.read_window(rgba, w, h));
        const double scale = 546.0 / 720;
        const int x = static_cast<int>(90 * scale);
        // Between the top part's first rows and the lower part's last ones.
        for (int row = static_cast<int>(y * scale) + 3; row < static_cast<int>((y + 122) * scale) - 2; ++row) {
            const std::uint8_t* px = &rgba[(static_cast<std::size_t>(row) * w + x) * 4];
            ASSERT_TRUE(near({px[0], px[1], px[2]}, {255, 0, 0})) << "at y " << y << ", window row " << row;
        }
    }
    EXPECT_EQ(r.texture_size("strip").value_or(platform::Size{}).h, 47);
}

TEST_F(SdlBackend, DrawsTextLinesSplitAtHash) {
    platform::sdl::SdlWindow window;
    std::string error;
    ASSERT_TRUE(window.open(window_of(720, 1280), error)) << error;
    SdlRenderer r(window.renderer(), assets(), 720, 1280);
    auto lit_rows = [](const Picture& p, int y0, int y1) {
        int rows = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (p.at(x, y).r > 200) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    const Picture one = frame_of(r, [&] { r.draw_text(platform::Font::heading, "Hadith 1", 20, 100, {255, 255, 255}); });
    const Picture two =
        frame_of(r, [&] { r.draw_text(platform::Font::small, "First line#Second line", 20, 100, {255, 255, 255}); });
    EXPECT_GT(lit_rows(one, 100, 100 + SdlRenderer::heading_size), 10);
    EXPECT_EQ(lit_rows(one, 100 + SdlRenderer::heading_size * 2, 400), 0);
    // The small font's two lines: text in the first line's band and in the second's.
    EXPECT_GT(lit_rows(two, 100, 100 + SdlRenderer::small_size), 5);
    EXPECT_GT(lit_rows(two, 100 + SdlRenderer::small_size + 4, 100 + SdlRenderer::small_size * 3), 5);
    EXPECT_EQ(r.texture_count(), 3u);
    for (int x = 0; x < 20; ++x) EXPECT_TRUE(near(two.at(x, 110), SdlRenderer::clear_color));  // left-aligned at x
}

TEST_F(SdlBackend, ShotsHoldTheLogicalScreenWhateverTheWindowSize) {
    // The same shape smaller, a wide window (bars left and right) and a tall one (bars above and below).
    for (auto [w, h] : {std::pair{360, 640}, std::pair{1000, 500}, std::pair{300, 1000}}) {
        platform::sdl::SdlWindow window;
        std::string error;
        ASSERT_TRUE(window.open(window_of(w, h), error)) << error;
        SdlRenderer r(window.renderer(), assets(), 720, 1280);
        const Picture p = frame_of(r, [&] {
            r.fill_rect(0, 640, 720, 640, {250, 250, 0});
            r.fill_rect(0, 0, 60, 60, {0, 250, 0});
        });
        ASSERT_EQ(p.width, 720) << w << "x" << h;
        ASSERT_EQ(p.height, 1280) << w << "x" << h;
        EXPECT_TRUE(near(p.at(360, 300), SdlRenderer::clear_color, 8)) << w << "x" << h;
        EXPECT_TRUE(near(p.at(360, 1000), {250, 250, 0}, 8)) << w << "x" << h;
        EXPECT_TRUE(near(p.at(715, 1275), {250, 250, 0}, 8)) << w << "x" << h;
        EXPECT_TRUE(near(p.at(10, 10), {0, 250, 0}, 8)) << w << "x" << h;
    }
}

TEST_F(SdlBackend, TheDefaultWindowFitsTheDisplayAndAGivenSizeIsKept) {
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    // The offscreen display is smaller than the tall default window.
    ASSERT_LT(usable.h, 1280);
    platform::sdl::WindowOptions fitted = window_of(720, 1280);
    fitted.fit_display = true;
    platform::sdl::SdlWindow small;
    std::string error;
    ASSERT_TRUE(small.open(fitted, error)) << error;
    int w = 0, h = 0;
    SDL_GetWindowSize(small.window(), &w, &h);
    EXPECT_LE(h, usable.h);
    EXPECT_LE(w, usable.w);
    EXPECT_NEAR(static_cast<double>(w) / h, 720.0 / 1280, 0.01);
    EXPECT_GT(h, usable.h / 2);

    platform::sdl::SdlWindow given;
    ASSERT_TRUE(given.open(window_of(720, 1280), error)) << error;
    SDL_GetWindowSize(given.window(), &w, &h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280);
}

TEST_F(SdlBackend, TheWindowWatchFollowsTheWindowAndTogglesFullScreen) {
    platform::sdl::WindowOptions o = window_of(500, 700);
    o.x = 100;
    o.y = 50;
    platform::sdl::SdlWindow window;
    std::string error;
    ASSERT_TRUE(window.open(o, error)) << error;
    platform::sdl::WindowWatch watch(window.window(), {o.x, o.y, 500, 700, false, false});
    EXPECT_EQ(watch.place(), (platform::WindowPlace{100, 50, 500, 700, false, false}));
    EXPECT_EQ(watch.changed_at(), 0u);
    auto pump = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) watch.handle(e);
    };
    pump();
    // F11 as the keyboard sends it: full screen, the window's own size kept
    // for the way back.
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    ASSERT_EQ(SDL_PushEvent(&f11), 1);
    pump();
    EXPECT_TRUE(SDL_GetWindowFlags(window.window()) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(watch.place(), (platform::WindowPlace{100, 50, 500, 700, true, false}));
    EXPECT_GT(watch.changed_at(), 0u);
    // Alt+Enter back: the window has its size and place again.
    SDL_Event alt_enter{};
    alt_enter.type = SDL_KEYDOWN;
    alt_enter.key.keysym.sym = SDLK_RETURN;
    alt_enter.key.keysym.mod = KMOD_LALT;
    ASSERT_EQ(SDL_PushEvent(&alt_enter), 1);
    pump();
    int w = 0, h = 0;
    SDL_GetWindowSize(window.window(), &w, &h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 700);
    EXPECT_EQ(watch.place(), (platform::WindowPlace{100, 50, 500, 700, false, false}));
    // Moved and resized as a user would.
    SDL_SetWindowSize(window.window(), 600, 650);
    SDL_SetWindowPosition(window.window(), 30, 40);
    pump();
    EXPECT_EQ(watch.place(), (platform::WindowPlace{30, 40, 600, 650, false, false}));
}

TEST_F(SdlBackend, SoundKeepsARecordAndReachesTheDevice) {
    platform::sdl::SdlSound sound([](int id) { return id == 7 ? dir_->file("7.wav") : std::string(); }, true);
    using platform::sdl::SoundRecord;
    auto same = [](SoundRecord a, SoundRecord b) {
        return a.playing == b.playing && a.sound_id == b.sound_id && a.looping == b.looping && a.paused == b.paused;
    };
    sound.play(7, 10, true);
    EXPECT_TRUE(same(sound.now_playing(), {true, 7, true, false}));
    SDL_Delay(250);
    sound.pause_all();
    EXPECT_TRUE(same(sound.now_playing(), {true, 7, true, true}));
    sound.resume_all();
    EXPECT_TRUE(same(sound.now_playing(), {true, 7, true, false}));
    sound.stop_all();
    EXPECT_FALSE(sound.now_playing().playing);
    // A missing sound is silent.
    sound.play(8, 10, false);
    EXPECT_FALSE(sound.now_playing().playing);
    sound.pause_all();
    EXPECT_FALSE(sound.now_playing().paused);

    // Let the disk driver write what it mixed, then look for a sample that is not silence.
    Mix_CloseAudio();
    std::ifstream in(dir_->file("audio.raw"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0);
    std::size_t loud = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto v = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        if (std::abs(v) > 1000) ++loud;
    }
    EXPECT_GT(loud, 1000u) << bytes.size() << " bytes written";
}

// Context switches so far of this process's sound device threads.
long audio_thread_switches() {
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("SDLAudio", 0) != 0) continue;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            long n = 0;
            if (std::sscanf(line.c_str(), "voluntary_ctxt_switches: %ld", &n) == 1 ||
                std::sscanf(line.c_str(), "nonvoluntary_ctxt_switches: %ld", &n) == 1)
                total += n;
        }
    }
    return total;
}

// Switches of the device's thread while a third of a second passes.
long audio_thread_switches_over_a_while() {
    const long before = audio_thread_switches();
    SDL_Delay(300);
    return audio_thread_switches() - before;
}

// Once nothing has sounded for a while the device rests and its thread stops
// running; a sound started or resumed wakes it, and it is awake again when
// the sound output goes (so that the mixer can close it).
TEST_F(SdlBackend, TheSoundDeviceRestsWhileNothingSounds) {
    using platform::sdl::SdlSound;
    const SDL_AudioDeviceID device = platform::sdl::mixer_device();
    ASSERT_NE(device, 0u);
    {
        SdlSound sound([](int) { return dir_->file("7.wav"); }, true, device);
        constexpr double rest = SdlSound::rest_after_ms;
        sound.rest_when_silent(1000);
        EXPECT_TRUE(sound.device_awake());
        EXPECT_EQ(sound.rest_due_ms(), 1000 + rest);
        sound.rest_when_silent(1000 + rest - 1);
        EXPECT_TRUE(sound.device_awake());
        EXPECT_GT(audio_thread_switches_over_a_while(), 3) << "a device awake plays silence";
        sound.rest_when_silent(1000 + rest);
        EXPECT_FALSE(sound.device_awake());
        EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PAUSED);
        EXPECT_EQ(sound.rest_due_ms(), std::numeric_limits<double>::infinity());
        EXPECT_LE(audio_thread_switches_over_a_while(), 1) << "a resting device's thread ran";

        sound.play(7, 10, true);
        EXPECT_TRUE(sound.device_awake());
        EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING);
        EXPECT_TRUE(sound.sounding());
        // While it sounds, no rest is due however long it plays.
        sound.rest_when_silent(9000);
        sound.rest_when_silent(20000);
        EXPECT_TRUE(sound.device_awake());
        EXPECT_EQ(sound.rest_due_ms(), std::numeric_limits<double>::infinity());
        // Paused, it is silent: the device rests a while after.
        sound.pause_all();
        EXPECT_FALSE(sound.sounding());
        sound.rest_when_silent(20000);
        sound.rest_when_silent(20000 + rest);
        EXPECT_FALSE(sound.device_awake());
        sound.resume_all();
        EXPECT_TRUE(sound.device_awake());
        EXPECT_TRUE(sound.sounding());
        sound.pause_all();
        sound.rest_when_silent(30000);
        sound.rest_when_silent(30000 + rest);
        EXPECT_FALSE(sound.device_awake());
    }
    EXPECT_EQ(SDL_GetAudioDeviceStatus(device), SDL_AUDIO_PLAYING);
}

TEST_F(SdlBackend, ASoundThatRanOutIsNotPausedLater) {
    platform::sdl::SdlSound sound([](int) { return dir_->file("short.wav"); }, true);
    sound.play(3, 10, false);
    EXPECT_TRUE(sound.now_playing().playing);
    for (int waited = 0; waited < 2000 && sound.now_playing().playing; waited += 20) SDL_Delay(20);
    ASSERT_FALSE(sound.now_playing().playing);
    sound.pause_all();
    EXPECT_FALSE(sound.now_playing().playing);
    EXPECT_FALSE(sound.now_playing().paused);
    sound.resume_all();
    EXPECT_FALSE(sound.now_playing().playing);
}

TEST_F(SdlBackend, SilentSoundKeepsTheSameRecord) {
    platform::sdl::SdlSound sound([](int) { return dir_->file("7.wav"); }, false);
    sound.play(1203, 10, false);
    EXPECT_TRUE(sound.now_playing().playing);
    EXPECT_EQ(sound.now_playing().sound_id, 1203);
    sound.play(5, 10, true);
    EXPECT_EQ(sound.now_playing().sound_id, 5);
    EXPECT_TRUE(sound.now_playing().looping);
    sound.stop_all();
    EXPECT_FALSE(sound.now_playing().playing);
}

TEST_F(SdlBackend, SystemRefusesUnsafeAddresses) {
    platform::sdl::SdlSystem system(false);
    EXPECT_FALSE(system.open_url("-https://example.org"));
    EXPECT_FALSE(system.open_url("http://example.org"));
    EXPECT_TRUE(system.open_url("https://example.org/page"));
    EXPECT_EQ(system.opened_urls(), std::vector<std::string>{"https://example.org/page"});
    system.keep_display_awake();
    EXPECT_TRUE(system.kept_awake());
    EXPECT_FALSE(system.quit_requested());
    system.quit();
    EXPECT_TRUE(system.quit_requested());
}

TEST_F(SdlBackend, InputBecomesOneTouchPointAndTheBackKey) {
    // A square window shows the tall logical screen letterboxed: 405 px wide
    // from x = 157.5, at 0.5625 window pixels per logical pixel.
    platform::sdl::SdlWindow window;
    std::string error;
    ASSERT_TRUE(window.open(window_of(720, 720), error)) << error;
    platform::sdl::SdlInput input(window.renderer());
    using T = platform::InputEvent::Type;
    const Uint32 id = SDL_GetWindowID(window.window());
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    // Positions as the window system reports them: fractions of the window
    // for fingers, window pixels for the mouse.
    auto finger = [&](Uint32 type, SDL_FingerID f, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = f;
        e.tfinger.windowID = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    };
    auto mouse = [&](Uint32 type, Uint32 which, Uint8 button, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = id;
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = id;
            e.button.which = which;
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    };
    auto key = [](SDL_Keycode k, Uint8 repeat, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        return e;
    };
    auto wheel = [&](Uint32 which, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        e.wheel.which = which;
        e.wheel.y = static_cast<Sint32>(y);
        e.wheel.preciseY = y;
        return e;
    };
    using platform::InputEvent;
    using platform::Key;

    auto window_event = [id](Uint8 what) { return e2e::window_event(id, what); };
    auto app_event = e2e::event_of;

    struct Case {
        SDL_Event event;
        std::vector<platform::InputEvent> expected;
    };
    const Case table[] = {
        // The first finger is the touch point, on the logical screen.
        {finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f), {{T::press, 360, 320}}},
        {finger(SDL_FINGERDOWN, 4, 0.1f, 0.1f), {}},  // a second finger is not a touch
        {mouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 300, 300), {}},  // nor the mouse meanwhile
        {finger(SDL_FINGERMOTION, 4, 0.2f, 0.2f), {}},
        {finger(SDL_FINGERMOTION, 3, 0.25f, 0.5f), {{T::move, 40, 640}}},
        {finger(SDL_FINGERUP, 4, 0.2f, 0.2f), {}},
        // A finger on a black bar lies off the screen, never on its edge pixels.
        {finger(SDL_FINGERUP, 3, 1.0f, 1.0f), {{T::release, 720, 1280}}},
        {finger(SDL_FINGERDOWN, 6, 0.1f, 0.5f), {{T::press, -1, 640}}},
        {finger(SDL_FINGERMOTION, 6, 0.9f, 0.5f), {{T::move, 720, 640}}},
        {finger(SDL_FINGERUP, 6, 0.2f, 0.5f), {{T::release, -1, 640}}},
        // Mouse events made up from touches are dropped; the left button is a touch.
        {mouse(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT, 300, 300), {}},
        {mouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT, 300, 300), {}},
        {mouse(SDL_MOUSEMOTION, 0, 0, 200, 100), {{T::move, 75.6, 177.8}}},  // passed through while up
        {mouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 300, 300), {{T::press, 253.3, 533.3}}},
        {finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), {}},  // no finger while the mouse is down
        {mouse(SDL_MOUSEMOTION, 0, 0, 310, 310), {{T::move, 271.1, 551.1}}},
        {mouse(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 320, 320), {{T::release, 288.9, 568.9}}},
        {mouse(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 320, 320), {}},  // no release without a press
        {key(SDLK_AC_BACK, 0), {{T::back, 0, 0}}},
        {key(SDLK_ESCAPE, 0), {{T::back, 0, 0}}},
        {key(SDLK_BACKSPACE, 0), {{T::back, 0, 0}}},
        {key(SDLK_BACKSPACE, 1), {}},  // a held key is one back press
        {key(SDLK_a, 0), {}},
        // The desktop's keys, a held arrow repeating; Space, F11 (the window's
        // own) and keys with Ctrl or Alt held are not the app's.
        {key(SDLK_LEFT, 0), {InputEvent::of_key(Key::previous)}},
        {key(SDLK_PAGEUP, 0), {InputEvent::of_key(Key::previous)}},
        {key(SDLK_RIGHT, 1), {InputEvent::of_key(Key::next)}},
        {key(SDLK_PAGEDOWN, 0), {InputEvent::of_key(Key::next)}},
        {key(SDLK_UP, 0), {InputEvent::of_key(Key::scroll_up)}},
        {key(SDLK_DOWN, 1), {InputEvent::of_key(Key::scroll_down)}},
        {key(SDLK_SPACE, 0, KMOD_LSHIFT), {InputEvent::of_key(Key::play_pause)}},
        {key(SDLK_SPACE, 1), {}},
        {key(SDLK_F11, 0), {}},
        {key(SDLK_RETURN, 0, KMOD_LALT), {}},
        {key(SDLK_RIGHT, 0, KMOD_LCTRL), {}},
        {key(SDLK_LEFT, 0, KMOD_RALT), {}},
        // The keyboard's focus: Tab, held repeating, Shift+Tab back, Enter pressing it.
        {key(SDLK_TAB, 0), {InputEvent::of_key(Key::focus_next)}},
        {key(SDLK_TAB, 1), {InputEvent::of_key(Key::focus_next)}},
        {key(SDLK_TAB, 0, KMOD_RSHIFT), {InputEvent::of_key(Key::focus_previous)}},
        {key(SDLK_RETURN, 0), {InputEvent::of_key(Key::activate)}},
        {key(SDLK_RETURN, 1), {}},
        {key(SDLK_TAB, 0, KMOD_LCTRL), {}},
        // A wheel notch, a touchpad's fraction of one; none made up from a touch.
        {wheel(0, 1), {InputEvent::wheel(1)}},
        {wheel(0, -0.25f), {InputEvent::wheel(-0.25)}},
        {wheel(SDL_TOUCH_MOUSEID, 1), {}},
        // A touch held when the window loses the focus ends there, where it was
        // last seen; its own release, if it still comes, is then nothing.
        {mouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 300, 300), {{T::press, 253.3, 533.3}}},
        {mouse(SDL_MOUSEMOTION, 0, 0, 310, 310), {{T::move, 271.1, 551.1}}},
        {window_event(SDL_WINDOWEVENT_FOCUS_LOST), {{T::release, 271.1, 551.1}}},
        {mouse(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 320, 320), {}},
        {finger(SDL_FINGERDOWN, 8, 0.5f, 0.25f), {{T::press, 360, 320}}},
        {app_event(SDL_APP_WILLENTERBACKGROUND), {{T::release, 360, 320}}},
        {finger(SDL_FINGERUP, 8, 0.5f, 0.25f), {}},
        {window_event(SDL_WINDOWEVENT_FOCUS_LOST), {}},
        // A second press with the first release lost ends the first touch.
        {mouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 300, 300), {{T::press, 253.3, 533.3}}},
        {mouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 320, 320), {{T::release, 253.3, 533.3}, {T::press, 288.9, 568.9}}},
        {mouse(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, 320, 320), {{T::release, 288.9, 568.9}}},
        // A touch dragged out of the window and released there ends off the screen.
        {mouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT, 300, 300), {{T::press, 253.3, 533.3}}},
        {mouse(SDL_MOUSEMOTION, 0, 0, -50, 800), {{T::move, -368, 1422.2}}},
        {mouse(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT, -50, 800), {{T::release, -368, 1422.2}}},
        {finger(SDL_FINGERDOWN, 10, 0.5f, 0.25f), {{T::press, 360, 320}}},
        {finger(SDL_FINGERUP, 10, -0.1f, 1.2f), {{T::release, -1, 1280}}},
        // Once the mouse is up, a finger is the touch point again.
        {finger(SDL_FINGERDOWN, 9, 0.5f, 0.25f), {{T::press, 360, 320}}},
        {finger(SDL_FINGERUP, 9, 0.5f, 0.25f), {{T::release, 360, 320}}},
    };
    int row = 0;
    for (const Case& c : table) {
        // Through SDL's queue, so the renderer maps positions as it does for real events.
        SDL_Event pushed = c.event, e{};
        ASSERT_EQ(SDL_PushEvent(&pushed), 1) << SDL_GetError();
        std::vector<platform::InputEvent> out;
        while (SDL_PollEvent(&e)) EXPECT_TRUE(input.translate(e, out));
        ASSERT_EQ(out.size(), c.expected.size()) << "row " << row;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].type, c.expected[i].type) << "row " << row;
            EXPECT_EQ(out[i].key, c.expected[i].key) << "row " << row;
            EXPECT_EQ(out[i].notches, c.expected[i].notches) << "row " << row;
            if (out[i].type == T::key || out[i].type == T::wheel) continue;
            EXPECT_NEAR(out[i].x, c.expected[i].x, 2.0) << "row " << row;
            EXPECT_NEAR(out[i].y, c.expected[i].y, 2.0) << "row " << row;
            // Near is not enough at the edges: on the screen or off it must match exactly.
            auto on_screen = [](const platform::InputEvent& p) {
                return p.x >= 0 && p.x < 720 && p.y >= 0 && p.y < 1280;
            };
            if (out[i].type != T::back) {
                EXPECT_EQ(on_screen(out[i]), on_screen(c.expected[i])) << "row " << row;
            }
        }
        ++row;
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    std::vector<platform::InputEvent> out;
    EXPECT_FALSE(input.translate(quit, out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
