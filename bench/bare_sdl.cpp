// The bare-SDL baseline's drawing.
#include "bare_sdl.h"

#include <SDL.h>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace bench {

// Turns draw lists into SDL calls and keeps the textures they need. layout_images reads a layout
// file into image operations; BareSdl::draw_frame takes such a list and passes each operation to
// do_op, which draws or drops. Drawing goes through two caches, images by name and text lines by
// font, text and colour, filled on first use and emptied only by drops or the destructor. Both
// caches belong to the one renderer, so they are emptied before it is destroyed. A missing layout
// file gives an empty list.
DrawList layout_images(const std::string& content_dir, const std::string& screen) {
    DrawList list;
    std::ifstream in(content_dir + "/layouts/" + screen + ".layout");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        DrawOp op;
        // A line "title 40 120 left" gives image title at 40, 120 and ignores the rest; a blank
        // line, or one without two numbers, is skipped.
        if (!(fields >> op.name >> op.x >> op.y)) continue;
        list.push_back(op);
    }
    return list;
}

// Each failure returns early and leaves the later members null, which ok() reports through
// renderer_ and the destructor allows for. Missing fonts do not count as failure: text is then
// simply not drawn.
BareSdl::BareSdl(BareSdlOptions options) : options_(std::move(options)) {
    int w = options_.width, h = options_.height;
    SDL_Rect usable;
    if (options_.like_the_app && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // The app's default window: shrunk, keeping its shape, to 90% of the display.
        const double scale = std::min({1.0, usable.w * 0.9 / w, usable.h * 0.9 / h});
        // With 720x1280 asked for and 1000x1000 usable, the scale is min(1, 1.25, 0.703125),
        // giving 506x900. The 1.0 keeps a large display from enlarging the window.
        w = std::max(1, static_cast<int>(w * scale));
        h = std::max(1, static_cast<int>(h * scale));
    }
    // As the app does on Linux: a software renderer's window surface goes
    // straight to the window system, not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window_ = SDL_CreateWindow("baseline", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                               options_.like_the_app ? SDL_WINDOW_RESIZABLE : 0);
    if (!window_) return;
    renderer_ = options_.like_the_app ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC)
                                      : SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return;
    // Lists keep using the screen's own coordinates; SDL scales them to whatever size the window
    // has.
    if (options_.like_the_app) SDL_RenderSetLogicalSize(renderer_, options_.width, options_.height);
    if (TTF_WasInit() || TTF_Init() == 0) {
        heading_ = TTF_OpenFont((options_.content_dir + "/fonts/heading.ttf").c_str(), options_.heading_pt);
        small_ = TTF_OpenFont((options_.content_dir + "/fonts/small.ttf").c_str(), options_.small_pt);
    }
}

// Textures go before their renderer, and the renderer before its window. Fonts are closed here
// too, so the object must be gone before TTF_Quit is called.
BareSdl::~BareSdl() {
    release_all();
    if (heading_) TTF_CloseFont(heading_);
    if (small_) TTF_CloseFont(small_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

SDL_Texture* BareSdl::texture(const std::string& image) {
    auto it = textures_.find(image);
    if (it != textures_.end()) return it->second;
    SDL_Texture* t = IMG_LoadTexture(renderer_, (options_.content_dir + "/images/" + image + ".png").c_str());
    // Counts attempts, so a failed load counts once; the null stored below stops later draws from
    // trying again.
    ++image_loads_;
    // Without blending, the alpha that do_op sets for opacity would have no effect.
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    textures_[image] = t;
    return t;
}

// Returns null with w and h 0 for an empty line, a missing font or a failed rendering, and caches
// that result as well. The cache owns the texture.
SDL_Texture* BareSdl::text_line(bool small_font, const std::string& line, unsigned char r, unsigned char g,
                                unsigned char b, int& w, int& h) {
    // The packing must match the one in release_unshown, or lines still shown would be dropped:
    // 24, 24, 32 gives 0x181820 in both.
    const int colour = (r << 16) | (g << 8) | b;
    auto key = std::make_tuple(small_font, line, colour);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextTexture made;
        TTF_Font* font = small_font ? small_ : heading_;
        if (font && !line.empty()) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{r, g, b, 255});
            if (s) {
                made.texture = SDL_CreateTextureFromSurface(renderer_, s);
                made.w = s->w;
                made.h = s->h;
                SDL_FreeSurface(s);
            }
        }
        it = texts_.emplace(key, made).first;
    }
    w = it->second.w;
    h = it->second.h;
    return it->second.texture;
}

void BareSdl::draw_text(const DrawOp& op) {
    TTF_Font* font = op.small_font ? small_ : heading_;
    if (!font) return;
    const int skip = TTF_FontLineSkip(font);
    double y = op.y;
    std::size_t start = 0;
    // The <= lets an empty last piece through: "a#" gives "a" and "", and substr at the very end
    // is valid. After the last piece, start is size + 1 and the loop ends.
    while (start <= op.name.size()) {
        std::size_t end = op.name.find('#', start);
        if (end == std::string::npos) end = op.name.size();
        int w = 0, h = 0;
        SDL_Texture* t = text_line(op.small_font, op.name.substr(start, end - start), op.r, op.g, op.b, w, h);
        if (t) {
            SDL_Rect dst{static_cast<int>(op.x), static_cast<int>(y), w, h};
            SDL_RenderCopy(renderer_, t, nullptr, &dst);
        }
        // Advances even when nothing was drawn, so "a##b" leaves a blank line between a and b.
        y += skip;
        start = end + 1;
    }
}

// An image that failed to load stays marked as failed, as in the app's cache,
// so that a drop does not make it be tried again.
void BareSdl::release(const std::string& image) {
    auto it = textures_.find(image);
    if (it == textures_.end() || !it->second) return;
    SDL_DestroyTexture(it->second);
    // The entry is removed, not set to null, since null means a failed load; the next draw loads
    // the file again.
    textures_.erase(it);
}

void BareSdl::release_all() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second) {
            SDL_DestroyTexture(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, t] : texts_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
    }
    texts_.clear();
}

// Splits text at '#' exactly as draw_text does, so that the keys collected here equal those in
// texts_. Failed images stay marked, while null text entries go if their line is not shown.
void BareSdl::release_unshown(const DrawList& still_shown) {
    std::set<std::string> images;
    std::set<std::tuple<bool, std::string, int>> lines;
    for (const DrawOp& op : still_shown) {
        if (op.type == DrawOp::Type::image) images.insert(op.name);
        if (op.type != DrawOp::Type::text) continue;
        const int colour = (op.r << 16) | (op.g << 8) | op.b;
        std::size_t start = 0;
        while (start <= op.name.size()) {
            std::size_t end = op.name.find('#', start);
            if (end == std::string::npos) end = op.name.size();
            lines.insert(std::make_tuple(op.small_font, op.name.substr(start, end - start), colour));
            start = end + 1;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second && !images.count(it->first)) {
            SDL_DestroyTexture(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (!lines.count(it->first)) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void BareSdl::do_op(const DrawOp& op) {
    switch (op.type) {
    case DrawOp::Type::image: {
        if (op.opacity <= 0) break;
        SDL_Texture* t = texture(op.name);
        if (!t) break;
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        // The alpha stays with the cached texture, so it is set at each draw. Opacity 0.5 gives
        // 128, and values above 1 are capped to 255.
        SDL_SetTextureAlphaMod(t, static_cast<Uint8>(std::min(op.opacity, 1.0) * 255 + 0.5));
        SDL_Rect dst{static_cast<int>(op.x), static_cast<int>(op.y), w, h};
        SDL_RenderCopy(renderer_, t, nullptr, &dst);
        break;
    }
    case DrawOp::Type::rect: {
        SDL_SetRenderDrawColor(renderer_, op.r, op.g, op.b, 255);
        SDL_Rect r{static_cast<int>(op.x), static_cast<int>(op.y), static_cast<int>(op.w), static_cast<int>(op.h)};
        SDL_RenderFillRect(renderer_, &r);
        break;
    }
    case DrawOp::Type::text:
        draw_text(op);
        break;
    case DrawOp::Type::release:
        release(op.name);
        break;
    case DrawOp::Type::release_all:
        release_all();
        break;
    case DrawOp::Type::release_unshown:
        release_unshown(op.still_shown);
        break;
    }
}

namespace {
bool is_drop(const DrawOp& op) {
    return op.type == DrawOp::Type::release || op.type == DrawOp::Type::release_all ||
           op.type == DrawOp::Type::release_unshown;
}
}  // namespace

// For release A, image B, release_all, image C, release B, first is 1 and last is 4: A goes before
// the clear, B after the present, and the middle release_all runs between the two drawings.
void BareSdl::draw_frame(const DrawList& list) {
    // Drops ahead of the drawing come before the clear, those after it once
    // the frame is shown, where the app makes them.
    std::size_t first = 0;
    while (first < list.size() && is_drop(list[first])) do_op(list[first++]);
    // Stopping at first keeps a list made only of drops from running them twice; it still clears
    // and presents.
    std::size_t last = list.size();
    while (last > first && is_drop(list[last - 1])) --last;
    // Set for every frame, because rectangles change the renderer's draw colour.
    SDL_SetRenderDrawColor(renderer_, options_.clear_r, options_.clear_g, options_.clear_b, 255);
    SDL_RenderClear(renderer_);
    for (std::size_t i = first; i < last; ++i) do_op(list[i]);
    SDL_RenderPresent(renderer_);
    for (std::size_t i = last; i < list.size(); ++i) do_op(list[i]);
}

// Null entries, from failed loads or empty lines, are not counted.
std::size_t BareSdl::textures_held() const {
    std::size_t n = 0;
    for (const auto& [name, t] : textures_) n += t != nullptr;
    for (const auto& [key, t] : texts_) n += t.texture != nullptr;
    return n;
}

bool BareSdl::save_png(const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    // The PNG is written only if the pixels were read; the surface is freed either way.
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace bench
