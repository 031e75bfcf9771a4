// SDL drawing backend on the logical screen.
// Implements: images with opacity (texture alpha; opaque images without
// blending), filled rectangles, left-aligned text in two fonts with '#' as
// line break, a texture cache filled on first draw from decoded images kept
// in a bounded memory cache (decoded ahead on a worker thread when asked),
// release points that keep what the screen shows, drawing straight at the
// window's pixel size with the filter its scale calls for, images there from
// copies scaled once (or composing the frame at the logical size, scaled
// once), and capture of a finished frame as a PNG file.
// Lacks: nothing the app draws.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/draw_list.h"
#include "platform/renderer.h"
#include "platform/sdl/image_cache.h"

namespace platform::sdl {

struct DrawingAssets {
    // The file of a named image; empty when there is none to load.
    std::function<std::string(const std::string&)> image_path;
    // The size of the image in its file, without decoding it; none when unknown.
    std::function<std::optional<Size>(const std::string&)> image_size;
    std::string heading_font;
    std::string small_font;
};

// How a frame reaches a window whose size differs from the logical screen's.
// Drawing straight at the window's pixel size measured faster on the opengl
// renderer (Mesa's CPU renderer included) and as fast on the software one
// (bench/compose_bench), and leaves room for drawing crisper on a dense display.
enum class Composition {
    // Straight into the window's pixels: at a scale that needs filtering,
    // every image from a copy scaled once to the window, copied 1:1; else
    // scaled as it is drawn.
    window_pixels,
    // Drawn at the logical size into a texture, scaled to the window once per present.
    canvas,
};

class SdlRenderer : public Renderer {
public:
    static constexpr Color clear_color = platform::clear_color;
    static constexpr int heading_size = font_pixels(Font::heading);
    static constexpr int small_size = font_pixels(Font::small);

    SdlRenderer(SDL_Renderer* renderer, DrawingAssets assets, int width, int height,
                Composition composition = Composition::window_pixels,
                std::size_t image_cache_bytes = ImageCache::default_bound_mib << 20);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void begin_frame() override;
    void draw_image(const std::string& image, double x, double y, double opacity) override;
    void fill_rect(double x, double y, double w, double h, Color color) override;
    void draw_text(Font font, const std::string& text, double x, double y, Color color) override;
    void end_frame() override;
    // The drop waits for release_textures_except(), which says what stays.
    void release_textures() override {}
    void release_textures_except(const DrawList& shown) override;
    void release_texture(const std::string& image) override;
    // Drops every texture: after a lost graphics device none is usable.
    void release_all_textures();

    // The images the next touch may need, most wanted first: those without a
    // texture are decoded ahead on the worker, and uploaded when first drawn.
    void decode_ahead(const std::vector<std::string>& images);
    // While held, no new image is decoded ahead (see ImageCache::hold).
    void hold_decoding_ahead(bool held) { cache_.hold(held); }

    // Runs `draw` (which draws one whole frame) and writes that frame of the
    // logical screen to `png_path` before it is shown.
    bool capture(const std::function<void()>& draw, const std::string& png_path, std::string& error);
    // The picture last presented in the window, as it shows there: RGBA
    // rows of the window's output size.
    bool read_window(std::vector<std::uint8_t>& rgba, int& w, int& h);

    // How often a texture's destruction waited for the frames presented
    // before it to be drawn: only on an OpenGL renderer whose present waits
    // for nothing (on the offscreen video driver), and once for all the
    // textures a release drops.
    std::size_t waits_for_drawing() const { return waits_for_drawing_; }

    // Textures now resident, images and text together.
    std::size_t texture_count() const { return images_.size() + texts_.size(); }
    // Whether the image has a texture now.
    bool holds_texture(const std::string& image) const { return images_.count(image) > 0; }
    // The pixel size of the image's texture; none when it has none.
    std::optional<Size> texture_size(const std::string& image) const;
    const ImageCache& image_cache() const { return cache_; }
    // The SDL renderer drawn with, which knows where the logical screen lies in the window.
    SDL_Renderer* sdl_renderer() const { return renderer_; }

    // What the renderer did since the last call, for the frame log.
    struct Activity {
        bool presented = false;
        // From the start of drawing to the end of the present, and when that was.
        double draw_ms = 0;
        double presented_at_ms = 0;
        int decoded_ahead = 0;
        int decoded_in_frame = 0;
        int uploaded = 0;
    };
    Activity take_activity();

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int w = 0;
        int h = 0;
        bool opaque = false;
        SDL_ScaleMode filter = SDL_ScaleModeLinear;
        // Scaled to the window already: copied 1:1 at whole window pixels.
        bool scaled = false;
    };

    Texture* image_texture(const std::string& image);
    // The text line's cache key.
    static std::string text_key(Font font, const std::string& line, Color color);
    // Draws one texture at a logical place, with the filter the scale needs.
    void copy(Texture& t, double x, double y);
    TTF_Font* font(Font which);
    // Where the frame is drawn: the canvas when the window's scale is not 1.
    void choose_target();
    // Images are scaled once, as decoded, where drawing them would filter;
    // textures made for another scale go.
    void follow_scale();
    void release_image_textures();
    // Destroys a texture once no frame presented may still draw it.
    void destroy_texture(SDL_Texture* texture);
    bool save_frame(const std::string& png_path, std::string& error);
    void complain_once(const std::string& what);

    SDL_Renderer* renderer_;
    DrawingAssets assets_;
    int width_;
    int height_;
    Composition composition_;
    ImageCache cache_;
    std::unordered_map<std::string, Texture> images_;
    std::unordered_map<std::string, Texture> texts_;
    TTF_Font* heading_ = nullptr;
    TTF_Font* small_ = nullptr;
    bool heading_tried_ = false;
    bool small_tried_ = false;
    std::set<std::string> failed_;
    std::set<std::string> complained_;
    // The logical screen's scale in the window, and the filter it calls for.
    double scale_ = 1;
    SDL_ScaleMode filter_ = SDL_ScaleModeNearest;
    // The frame composed at the logical size, when the window's scale is not 1.
    SDL_Texture* canvas_ = nullptr;
    bool on_canvas_ = false;
    // Set while capture() waits for the frame it draws.
    const std::string* capture_path_ = nullptr;
    bool capture_ok_ = false;
    std::string capture_error_;
    Activity activity_;
    double frame_started_ms_ = 0;
    // glFinish where a present waits for nothing, else null; whether frames
    // presented since the last wait may still be drawing.
    void (*finish_gl_)() = nullptr;
    bool frames_in_flight_ = false;
    std::size_t waits_for_drawing_ = 0;
};

}  // namespace platform::sdl
