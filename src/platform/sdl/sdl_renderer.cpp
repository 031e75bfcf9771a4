#include "platform/sdl/sdl_renderer.h"

#include <cmath>
#include <iostream>
#include <vector>

#include <SDL_image.h>

#include "platform/sdl/sdl_clock.h"

namespace platform::sdl {

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, DrawingAssets assets, int width, int height)
    : renderer_(renderer), assets_(std::move(assets)), width_(width), height_(height) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    release_textures();
    if (heading_) TTF_CloseFont(heading_);
    if (small_) TTF_CloseFont(small_);
}

void SdlRenderer::complain_once(const std::string& what) {
    if (complained_.insert(what).second) std::cerr << "hadith-reader: " << what << "\n";
}

void SdlRenderer::begin_frame() {
    frame_started_ms_ = now_ms();
    SDL_SetRenderDrawColor(renderer_, clear_color.r, clear_color.g, clear_color.b, 255);
    SDL_RenderClear(renderer_);
}

const SdlRenderer::Texture* SdlRenderer::image_texture(const std::string& image) {
    auto it = images_.find(image);
    if (it != images_.end()) return &it->second;
    if (failed_.count(image)) return nullptr;
    const std::string path = assets_.image_path(image);
    if (path.empty()) {
        failed_.insert(image);
        return nullptr;
    }
    SDL_Texture* t = IMG_LoadTexture(renderer_, path.c_str());
    if (!t) {
        failed_.insert(image);
        complain_once("cannot load image " + image + ": " + SDL_GetError());
        return nullptr;
    }
    ++activity_.decoded_in_frame;
    ++activity_.uploaded;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    Texture tex{t, 0, 0};
    SDL_QueryTexture(t, nullptr, nullptr, &tex.w, &tex.h);
    return &images_.emplace(image, tex).first->second;
}

void SdlRenderer::draw_image(const std::string& image, double x, double y, double opacity) {
    if (opacity <= 0) return;
    const Texture* t = image_texture(image);
    if (!t) return;
    const double a = std::fmin(opacity, 1.0) * 255.0;
    SDL_SetTextureAlphaMod(t->texture, static_cast<Uint8>(std::lround(a)));
    const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(t->w),
                        static_cast<float>(t->h)};
    SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
}

void SdlRenderer::fill_rect(double x, double y, double w, double h, Color color) {
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
    const SDL_FRect r{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderFillRectF(renderer_, &r);
}

TTF_Font* SdlRenderer::font(Font which) {
    const bool heading = which == Font::heading;
    TTF_Font*& f = heading ? heading_ : small_;
    bool& tried = heading ? heading_tried_ : small_tried_;
    if (f || tried) return f;
    tried = true;
    const std::string& path = heading ? assets_.heading_font : assets_.small_font;
    f = TTF_OpenFont(path.c_str(), heading ? heading_size : small_size);
    if (!f) complain_once("cannot load font " + path + ": " + TTF_GetError());
    return f;
}

void SdlRenderer::draw_text(Font which, const std::string& text, double x, double y, Color color) {
    TTF_Font* f = font(which);
    if (!f) return;
    const int line_skip = TTF_FontLineSkip(f);
    std::size_t start = 0;
    for (int line = 0; start <= text.size(); ++line) {
        std::size_t end = text.find('#', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        // One texture per line, font and colour, cached like images.
        std::string key = (which == Font::heading ? "h" : "s") + std::to_string(color.r) + "," +
                          std::to_string(color.g) + "," + std::to_string(color.b) + ":" + piece;
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, piece.c_str(), SDL_Color{color.r, color.g, color.b, 255});
            if (!s) continue;
            Texture tex{SDL_CreateTextureFromSurface(renderer_, s), s->w, s->h};
            SDL_FreeSurface(s);
            if (!tex.texture) continue;
            it = texts_.emplace(std::move(key), tex).first;
        }
        const Texture& t = it->second;
        const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y + line * line_skip), static_cast<float>(t.w),
                            static_cast<float>(t.h)};
        SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
    }
}

void SdlRenderer::end_frame() {
    // A shot's writing is not part of the drawing.
    double drawing = now_ms() - frame_started_ms_;
    if (capture_path_) capture_ok_ = save_frame(*capture_path_, capture_error_);
    const double present_start = now_ms();
    SDL_RenderPresent(renderer_);
    const double now = now_ms();
    drawing += now - present_start;
    activity_.presented = true;
    activity_.draw_ms += drawing;
    activity_.presented_at_ms = now;
}

SdlRenderer::Activity SdlRenderer::take_activity() {
    Activity a = activity_;
    activity_ = Activity{};
    return a;
}

void SdlRenderer::release_textures() {
    for (auto& [name, t] : images_) SDL_DestroyTexture(t.texture);
    for (auto& [name, t] : texts_) SDL_DestroyTexture(t.texture);
    images_.clear();
    texts_.clear();
}

void SdlRenderer::release_texture(const std::string& image) {
    auto it = images_.find(image);
    if (it == images_.end()) return;
    SDL_DestroyTexture(it->second.texture);
    images_.erase(it);
}

bool SdlRenderer::capture(const std::function<void()>& draw, const std::string& png_path, std::string& error) {
    capture_path_ = &png_path;
    capture_ok_ = false;
    capture_error_ = "the frame was never finished";
    draw();
    capture_path_ = nullptr;
    if (!capture_ok_) error = capture_error_;
    return capture_ok_;
}

bool SdlRenderer::save_frame(const std::string& png_path, std::string& error) {
    // The letterboxed viewport in output pixels: the logical screen as shown.
    SDL_Rect viewport;
    float sx = 1, sy = 1;
    SDL_RenderGetViewport(renderer_, &viewport);
    SDL_RenderGetScale(renderer_, &sx, &sy);
    const int w = static_cast<int>(std::floor(viewport.w * sx + 0.5f));
    const int h = static_cast<int>(std::floor(viewport.h * sy + 0.5f));
    if (w <= 0 || h <= 0) {
        error = "empty viewport";
        return false;
    }
    SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shown) {
        error = SDL_GetError();
        return false;
    }
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shown->pixels, shown->pitch) == 0;
    SDL_Surface* out = shown;
    // A window of another size shows the screen scaled; the file always holds
    // the logical screen's own size.
    if (ok && (w != width_ || h != height_)) {
        out = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
        ok = out && SDL_BlitScaled(shown, nullptr, out, nullptr) == 0;
    }
    if (ok) ok = IMG_SavePNG(out, png_path.c_str()) == 0;
    if (!ok) error = std::string("cannot write ") + png_path + ": " + SDL_GetError();
    if (out && out != shown) SDL_FreeSurface(out);
    SDL_FreeSurface(shown);
    return ok;
}

}  // namespace platform::sdl
