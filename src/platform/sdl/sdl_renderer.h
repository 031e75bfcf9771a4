// SDL drawing backend on the logical screen.
// Implements: images with opacity (texture alpha), filled rectangles,
// left-aligned text in two fonts with '#' as line break, a lazily filled
// texture cache that release_textures() empties, and capture of a finished
// frame as a PNG file. Lacks: nothing the app draws.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <unordered_map>

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/renderer.h"

namespace platform::sdl {

struct DrawingAssets {
    // The file of a named image; empty when there is none to load.
    std::function<std::string(const std::string&)> image_path;
    std::string heading_font;
    std::string small_font;
};

class SdlRenderer : public Renderer {
public:
    static constexpr Color clear_color{24, 24, 32};
    // Pixel sizes that fit a title banner 700 px wide and 100 px high: one
    // heading line of up to 52 characters, or two lines in either font.
    static constexpr int heading_size = 30;
    static constexpr int small_size = 24;

    SdlRenderer(SDL_Renderer* renderer, DrawingAssets assets, int width, int height);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void begin_frame() override;
    void draw_image(const std::string& image, double x, double y, double opacity) override;
    void fill_rect(double x, double y, double w, double h, Color color) override;
    void draw_text(Font font, const std::string& text, double x, double y, Color color) override;
    void end_frame() override;
    void release_textures() override;
    void release_texture(const std::string& image) override;

    // Runs `draw` (which draws one whole frame) and writes that frame of the
    // logical screen to `png_path` before it is shown.
    bool capture(const std::function<void()>& draw, const std::string& png_path, std::string& error);

    // Textures now resident, images and text together.
    std::size_t texture_count() const { return images_.size() + texts_.size(); }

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
    };

    const Texture* image_texture(const std::string& image);
    TTF_Font* font(Font which);
    bool save_frame(const std::string& png_path, std::string& error);
    void complain_once(const std::string& what);

    SDL_Renderer* renderer_;
    DrawingAssets assets_;
    int width_;
    int height_;
    std::unordered_map<std::string, Texture> images_;
    std::unordered_map<std::string, Texture> texts_;
    TTF_Font* heading_ = nullptr;
    TTF_Font* small_ = nullptr;
    bool heading_tried_ = false;
    bool small_tried_ = false;
    std::set<std::string> failed_;
    std::set<std::string> complained_;
    // Set while capture() waits for the frame it draws.
    const std::string* capture_path_ = nullptr;
    bool capture_ok_ = false;
    std::string capture_error_;
    Activity activity_;
    double frame_started_ms_ = 0;
};

}  // namespace platform::sdl
