// The bare-SDL baseline: draws a list of images, rectangles and text with
// nothing but SDL2, SDL2_image and SDL2_ttf. A texture is loaded on its first
// draw and kept until the list says to drop it, so that the baseline loads and
// drops the same textures at the same moments as the program it is measured
// against. It is the yardstick the app's drawing and start-up are measured against.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace bench {

// One operation of a frame, in the order it is done: a drawing, or the drop
// of one image's texture (`release`), of every texture, text lines too
// (`release_all`), or of every texture that the picture `still_shown` does
// not draw (`release_unshown`).
struct DrawOp {
    enum class Type { image, rect, text, release, release_all, release_unshown };
    Type type = Type::image;
    std::string name;  // image name, or the text ('#' = line break)
    double x = 0, y = 0, w = 0, h = 0;
    double opacity = 1;
    unsigned char r = 0, g = 0, b = 0;
    bool small_font = false;
    std::vector<DrawOp> still_shown;
};

using DrawList = std::vector<DrawOp>;

// The images a screen's layout file places ("kind x y" per line, in order);
// lines that do not read are skipped.
DrawList layout_images(const std::string& content_dir, const std::string& screen);

struct BareSdlOptions {
    std::string content_dir;  // images/<name>.png, fonts/heading.ttf, fonts/small.ttf
    int width = 720;
    int height = 1280;
    int heading_pt = 40;
    int small_pt = 28;
    // The colour the screen is cleared to, as the app clears it.
    unsigned char clear_r = 24, clear_g = 24, clear_b = 32;
    // A window of the size the app opens by default on this display, with the
    // renderer SDL picks (SDL_RENDER_DRIVER), showing the screen scaled;
    // otherwise a window of the screen's own size on the software renderer.
    bool like_the_app = false;
};

class BareSdl {
public:
    // Opens its own window and software renderer; SDL video must be initialised.
    explicit BareSdl(BareSdlOptions options);
    ~BareSdl();
    BareSdl(const BareSdl&) = delete;
    BareSdl& operator=(const BareSdl&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    SDL_Window* window() const { return window_; }
    // Does the list's operations in order: its leading drops, the clear, the
    // drawing (loading what is drawn and not yet loaded), the present, its
    // trailing drops.
    void draw_frame(const DrawList& list);
    // Writes what the renderer holds now (the last frame drawn) to a PNG file.
    bool save_png(const std::string& path);
    // Textures held now, images and text lines together.
    std::size_t textures_held() const;
    // Images loaded from their files since the start.
    int image_loads() const { return image_loads_; }

private:
    SDL_Texture* texture(const std::string& image);
    SDL_Texture* text_line(bool small_font, const std::string& line, unsigned char r, unsigned char g,
                           unsigned char b, int& w, int& h);
    void draw_text(const DrawOp& op);
    void do_op(const DrawOp& op);
    void release(const std::string& image);
    void release_all();
    void release_unshown(const DrawList& still_shown);

    BareSdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    TTF_Font* heading_ = nullptr;
    TTF_Font* small_ = nullptr;
    std::map<std::string, SDL_Texture*> textures_;
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    std::map<std::tuple<bool, std::string, int>, TextTexture> texts_;
    int image_loads_ = 0;
};

}  // namespace bench
