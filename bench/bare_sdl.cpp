// The bare-SDL baseline's drawing.
#include "bare_sdl.h"

#include <SDL.h>
#include <algorithm>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace bench {

BareSdl::BareSdl(BareSdlOptions options) : options_(std::move(options)) {
    window_ = SDL_CreateWindow("baseline", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, options_.width,
                               options_.height, 0);
    if (!window_) return;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return;
    if (TTF_WasInit() || TTF_Init() == 0) {
        heading_ = TTF_OpenFont((options_.content_dir + "/fonts/heading.ttf").c_str(), options_.heading_pt);
        small_ = TTF_OpenFont((options_.content_dir + "/fonts/small.ttf").c_str(), options_.small_pt);
    }
}

BareSdl::~BareSdl() {
    for (auto& [name, t] : textures_) {
        if (t) SDL_DestroyTexture(t);
    }
    for (auto& [key, t] : texts_) {
        if (t.texture) SDL_DestroyTexture(t.texture);
    }
    if (heading_) TTF_CloseFont(heading_);
    if (small_) TTF_CloseFont(small_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

SDL_Texture* BareSdl::texture(const std::string& image) {
    auto it = textures_.find(image);
    if (it != textures_.end()) return it->second;
    SDL_Texture* t = IMG_LoadTexture(renderer_, (options_.content_dir + "/images/" + image + ".png").c_str());
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    textures_[image] = t;
    return t;
}

SDL_Texture* BareSdl::text_line(bool small_font, const std::string& line, unsigned char r, unsigned char g,
                                unsigned char b, int& w, int& h) {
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
    while (start <= op.name.size()) {
        std::size_t end = op.name.find('#', start);
        if (end == std::string::npos) end = op.name.size();
        int w = 0, h = 0;
        SDL_Texture* t = text_line(op.small_font, op.name.substr(start, end - start), op.r, op.g, op.b, w, h);
        if (t) {
            SDL_Rect dst{static_cast<int>(op.x), static_cast<int>(y), w, h};
            SDL_RenderCopy(renderer_, t, nullptr, &dst);
        }
        y += skip;
        start = end + 1;
    }
}

void BareSdl::preload(const DrawList& list) {
    for (const DrawOp& op : list) {
        if (op.type == DrawOp::Type::image) texture(op.name);
    }
    // Drawing once renders every text line into the cache.
    draw_frame(list);
}

void BareSdl::draw_frame(const DrawList& list) {
    SDL_SetRenderDrawColor(renderer_, options_.clear_r, options_.clear_g, options_.clear_b, 255);
    SDL_RenderClear(renderer_);
    for (const DrawOp& op : list) {
        switch (op.type) {
        case DrawOp::Type::image: {
            if (op.opacity <= 0) break;
            SDL_Texture* t = texture(op.name);
            if (!t) break;
            int w = 0, h = 0;
            SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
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
        }
    }
    SDL_RenderPresent(renderer_);
}

bool BareSdl::save_png(const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace bench
