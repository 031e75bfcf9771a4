#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include <SDL_image.h>

#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_file.h"

namespace platform::sdl {

namespace {

// No filtering where a logical pixel covers whole window pixels: at 1:1 and
// at whole multiples; smooth scaling otherwise.
SDL_ScaleMode filter_for(double scale) {
    // The tolerance absorbs the rounding of the division that made the scale. 2.0 counts as whole,
    // while 1.5 and anything below 1, such as 0.5, are filtered.
    const bool whole = scale >= 1 && std::fabs(scale - std::round(scale)) < 1e-9;
    return whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

// The lines of a text, '#' a line break; empty lines are kept as empty.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The test is <= so that the piece after the last '#' is kept even when empty: "a##b" gives
    // "a", "", "b", and an empty text gives one empty line. The last piece sets start to size + 1,
    // which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('#', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

namespace {

// OpenGL in any of its forms (opengl, opengles2).
bool is_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::string_view(info.name).rfind("opengl", 0) == 0;
}

bool makes_textures_in(const SDL_RendererInfo& info, Uint32 format) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        if (info.texture_formats[i] == format) return true;
    }
    return false;
}

// The formats the renderer makes textures from with a plain copy. OpenGL
// takes pixels as bytes in the order R, G, B, A: ABGR8888 on a little-endian
// machine; another order is swizzled pixel by pixel, which on Mesa's CPU
// renderer made uploads three to seven times slower. The others take the
// window's own format for opaque images (drawing them needs no conversion)
// and ARGB8888 for those with transparency.
ImageFormats texture_formats(SDL_Renderer* renderer) {
    ImageFormats f;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return f;
    if (is_gl(renderer) && SDL_BYTEORDER == SDL_LIL_ENDIAN && makes_textures_in(info, SDL_PIXELFORMAT_ABGR8888) &&
        makes_textures_in(info, SDL_PIXELFORMAT_BGR888)) {
        f.transparent = SDL_PIXELFORMAT_ABGR8888;
        f.opaque = SDL_PIXELFORMAT_BGR888;
        return f;
    }
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    const Uint32 own = window ? SDL_GetWindowPixelFormat(window) : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
    if (SDL_BYTESPERPIXEL(own) == 4 && !SDL_ISPIXELFORMAT_ALPHA(own) && makes_textures_in(info, own)) f.opaque = own;
    return f;
}

// Video drivers whose windows show nothing: their surface is a buffer in
// memory, and an OpenGL present there (a swap of a pbuffer) neither shows the
// frame nor waits for it to be drawn.
constexpr std::string_view drivers_that_show_nothing[] = {"offscreen"};

// glFinish where an OpenGL present waits for nothing, else null. There the
// main thread runs ahead of Mesa's rasterizer threads, and a texture
// destroyed while frames that draw it are still queued lives on in them: a
// scripted run's memory grew by about 100 KB a presented frame, to gigabytes,
// as pages came and went. Waiting before a texture goes frees it at once;
// waiting after every present bounded it too but took two to four times as
// long, as no frame was then drawn while the next was made.
using FinishGl = void (*)();
FinishGl finish_where_present_waits_for_nothing(SDL_Renderer* renderer) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !is_gl(renderer)) return nullptr;
    for (std::string_view quiet : drivers_that_show_nothing) {
        if (quiet == driver) return reinterpret_cast<FinishGl>(SDL_GL_GetProcAddress("glFinish"));
    }
    return nullptr;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, DrawingAssets assets, int width, int height,
                         Composition composition, std::size_t image_cache_bytes)
    : renderer_(renderer),
      assets_(std::move(assets)),
      width_(width),
      height_(height),
      composition_(composition),
      cache_(image_cache_bytes, texture_formats(renderer)),
      finish_gl_(finish_where_present_waits_for_nothing(renderer)) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// The SDL renderer is borrowed and not destroyed here. It must outlive this object, because the
// textures belong to it, and SDL_ttf must still be running when the fonts are closed.
SdlRenderer::~SdlRenderer() {
    release_all_textures();
    if (heading_) TTF_CloseFont(heading_);
    if (small_) TTF_CloseFont(small_);
}

void SdlRenderer::complain_once(const std::string& what) {
    // insert() reports true only for a message not seen before, so a fault that recurs in each
    // frame is printed once.
    if (complained_.insert(what).second) std::cerr << "hadith-reader: " << what << "\n";
}

void SdlRenderer::choose_target() {
    int ow = 0, oh = 0;
    // The window must be the target before the size is asked for: with a texture as target, SDL
    // reports the texture's size instead.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    // The smaller ratio lets the whole logical screen fit. A 320x240 screen in a 960x600 window
    // has ratios 3 and 2.5, so the scale is 2.5 and the rest becomes bars. A window without a size
    // counts as scale 1.
    scale_ = ow > 0 && oh > 0 ? std::min(static_cast<double>(ow) / width_, static_cast<double>(oh) / height_) : 1;
    filter_ = filter_for(scale_);
    on_canvas_ = composition_ == Composition::canvas && scale_ != 1;
    if (!on_canvas_) return;
    if (!canvas_) {
        // Made at the first frame that needs it and kept for later ones. Without blending, its
        // pixels simply replace what the window held.
        canvas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (canvas_) SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    }
    // A renderer without drawing into textures draws straight into the window.
    if (!canvas_ || SDL_SetRenderTarget(renderer_, canvas_) != 0) {
        complain_once(std::string("drawing straight into the window: ") + SDL_GetError());
        on_canvas_ = false;
        SDL_SetRenderTarget(renderer_, nullptr);
    }
}

void SdlRenderer::follow_scale() {
    // Images are prescaled only when drawn straight into the window at a scale that filters: 1.5
    // gives 1.5 here, but 2 gives 1, since nearest sampling enlarges whole pixels exactly.
    const double scale = !on_canvas_ && filter_ == SDL_ScaleModeLinear ? scale_ : 1;
    if (scale == cache_.scale()) return;
    // Image textures hold pixels of the old scale and must go before the cache changes. Text
    // textures are never prescaled, so they stay.
    release_image_textures();
    cache_.scale_to(scale);
}

void SdlRenderer::begin_frame() {
    frame_started_ms_ = now_ms();
    // The target comes first because follow_scale() reads the scale, filter and canvas choice it
    // makes, and because the clear below must hit the target this frame draws on.
    choose_target();
    follow_scale();
    SDL_SetRenderDrawColor(renderer_, clear_color.r, clear_color.g, clear_color.b, 255);
    SDL_RenderClear(renderer_);
}

SdlRenderer::Texture* SdlRenderer::image_texture(const std::string& image) {
    // The returned pointer stays good while other images are added, since an unordered_map does
    // not move its elements; it ends when this image's texture is released.
    auto it = images_.find(image);
    if (it != images_.end()) return &it->second;
    // Names are never taken out of failed_, so an image that failed once is not tried again by
    // this renderer, not even after its textures are released.
    if (failed_.count(image)) return nullptr;
    const std::string path = assets_.image_path(image);
    if (path.empty()) {
        failed_.insert(image);
        return nullptr;
    }
    std::string error;
    bool decoded_now = false;
    // Holding the shared pointer keeps the pixels alive through the upload, whatever the cache
    // drops meanwhile.
    const std::shared_ptr<const DecodedImage> decoded = cache_.take(image, path, error, decoded_now);
    if (decoded_now) ++activity_.decoded_in_frame;
    SDL_Texture* t = decoded ? SDL_CreateTextureFromSurface(renderer_, decoded->surface) : nullptr;
    if (!t) {
        failed_.insert(image);
        // Named as the pack's folder holds it: "images/NAME.png".
        const std::filesystem::path file = std::filesystem::path(path).parent_path().filename() /
                                           std::filesystem::path(path).filename();
        complain_once(file.string() + ": " +
                      (decoded ? "cannot be drawn (" + std::string(SDL_GetError()) + ")" : error) + "; not shown");
        return nullptr;
    }
    ++activity_.uploaded;
    Texture tex{t, decoded->surface->w, decoded->surface->h, decoded->opaque, SDL_ScaleModeLinear, decoded->scaled};
    // The new texture's real filter is recorded, because copy() changes the filter only when the
    // record differs from what it needs.
    SDL_GetTextureScaleMode(t, &tex.filter);
    return &images_.emplace(image, tex).first->second;
}

std::optional<Size> SdlRenderer::texture_size(const std::string& image) const {
    auto it = images_.find(image);
    if (it == images_.end()) return std::nullopt;
    return Size{it->second.w, it->second.h};
}

void SdlRenderer::copy(Texture& t, double x, double y) {
    // On the canvas every image lies at 1:1, and so does one scaled already.
    const SDL_ScaleMode filter = on_canvas_ || t.scaled ? SDL_ScaleModeNearest : filter_;
    if (t.filter != filter) {
        SDL_SetTextureScaleMode(t.texture, filter);
        t.filter = filter;
    }
    if (!t.scaled) {
        const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(t.w),
                            static_cast<float>(t.h)};
        SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
        return;
    }
    // In window pixels for this copy: at the whole pixel its logical place
    // rounds to, its own size.
    float sx = 1, sy = 1;
    // The render scale is set to 1 so the prescaled pixels are not scaled again, and put back
    // because later draws use logical coordinates. At scale 1.5, x = 101 becomes 151.5 and lands
    // on pixel 152.
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_RenderSetScale(renderer_, 1, 1);
    const SDL_Rect dst{static_cast<int>(std::lround(x * sx)), static_cast<int>(std::lround(y * sy)), t.w, t.h};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
    SDL_RenderSetScale(renderer_, sx, sy);
}

void SdlRenderer::draw_image(const std::string& image, double x, double y, double opacity) {
    if (opacity <= 0) return;
    // Wholly off the screen (a page's lower parts, a page waiting beside the
    // screen) it shows nothing: it is neither loaded nor drawn.
    if (const std::optional<Size> size = assets_.image_size ? assets_.image_size(image) : std::nullopt) {
        // Touching an edge from outside counts as off the screen: a 320 wide image at x = -320 is
        // skipped, at -319 it is drawn. An image of unknown size skips this test.
        if (x >= width_ || y >= height_ || x + size->w <= 0 || y + size->h <= 0) return;
    }
    Texture* found = image_texture(image);
    if (!found) return;
    Texture& t = *found;
    // Opacity above 1 is clamped so the value fits a byte; 0.5 gives 127.5, rounded to 128.
    const auto alpha = static_cast<Uint8>(std::lround(std::fmin(opacity, 1.0) * 255.0));
    SDL_SetTextureAlphaMod(t.texture, alpha);
    // An opaque image drawn whole covers what lies below: no blending to do.
    SDL_SetTextureBlendMode(t.texture, t.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    copy(t, x, y);
}

void SdlRenderer::fill_rect(double x, double y, double w, double h, Color color) {
    // The draw colour is state shared with the clears, so each fill sets its own.
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, 255);
    const SDL_FRect r{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
    SDL_RenderFillRectF(renderer_, &r);
}

TTF_Font* SdlRenderer::font(Font which) {
    const bool heading = which == Font::heading;
    TTF_Font*& f = heading ? heading_ : small_;
    bool& tried = heading ? heading_tried_ : small_tried_;
    if (f || tried) return f;
    // Marked before the attempt, so a font that cannot be opened is not tried again at each text
    // draw; callers get null from then on.
    tried = true;
    const std::string& path = heading ? assets_.heading_font : assets_.small_font;
    std::string problem;
    SDL_RWops* stream = open_regular_stream(path, problem);
    if (!stream) {
        complain_once("cannot load font " + path + ": " + problem);
        return f;
    }
    // The 1 hands the stream to SDL_ttf, which closes it along with the font, or at once if
    // opening fails.
    f = TTF_OpenFontRW(stream, 1, heading ? heading_size : small_size);
    if (!f) complain_once("cannot load font " + path + ": " + TTF_GetError());
    return f;
}

std::string SdlRenderer::text_key(Font font, const std::string& line, Color color) {
    // The line comes last, after the fixed fields, so commas or colons in it cannot make two keys
    // collide. A red heading "Title" gives "h255,0,0:Title".
    return (font == Font::heading ? "h" : "s") + std::to_string(color.r) + "," + std::to_string(color.g) + "," +
           std::to_string(color.b) + ":" + line;
}

void SdlRenderer::draw_text(Font which, const std::string& text, double x, double y, Color color) {
    TTF_Font* f = font(which);
    if (!f) return;
    const int line_skip = TTF_FontLineSkip(f);
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        const std::string& piece = lines[line];
        // An empty line needs no texture but still takes up its height, as the offset below uses
        // the line's index: in "a##b", b lies two line skips down.
        if (piece.empty()) continue;
        // One texture per line, font and colour, cached like images.
        std::string key = text_key(which, piece, color);
        auto it = texts_.find(key);
        if (it == texts_.end()) {
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, piece.c_str(), SDL_Color{color.r, color.g, color.b, 255});
            // A failed line is not remembered, unlike a failed image, so it is tried again at the
            // next draw.
            if (!s) continue;
            Texture tex{SDL_CreateTextureFromSurface(renderer_, s), s->w, s->h, false, SDL_ScaleModeLinear};
            SDL_FreeSurface(s);
            if (!tex.texture) continue;
            SDL_GetTextureScaleMode(tex.texture, &tex.filter);
            it = texts_.emplace(std::move(key), tex).first;
        }
        copy(it->second, x, y + static_cast<double>(line) * line_skip);
    }
}

void SdlRenderer::end_frame() {
    // A shot's writing is not part of the drawing.
    double drawing = now_ms() - frame_started_ms_;
    // On the canvas, the shot is the logical screen exactly.
    if (capture_path_) capture_ok_ = save_frame(*capture_path_, capture_error_);
    const double present_start = now_ms();
    if (on_canvas_) {
        SDL_SetRenderTarget(renderer_, nullptr);
        // The bars beside a letterboxed screen.
        SDL_SetRenderDrawColor(renderer_, clear_color.r, clear_color.g, clear_color.b, 255);
        SDL_RenderClear(renderer_);
        SDL_SetTextureScaleMode(canvas_, filter_);
        SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
    }
    SDL_RenderPresent(renderer_);
    frames_in_flight_ = finish_gl_ != nullptr;
    const double now = now_ms();
    drawing += now - present_start;
    activity_.presented = true;
    activity_.draw_ms += drawing;
    activity_.presented_at_ms = now;
}

SdlRenderer::Activity SdlRenderer::take_activity() {
    Activity a = activity_;
    // The worker's count is kept by the cache, so it is fetched here and not from activity_.
    a.decoded_ahead = cache_.take_decoded_ahead();
    activity_ = Activity{};
    return a;
}

void SdlRenderer::release_image_textures() {
    for (auto& [name, t] : images_) destroy_texture(t.texture);
    images_.clear();
}

void SdlRenderer::release_all_textures() {
    release_image_textures();
    for (auto& [name, t] : texts_) destroy_texture(t.texture);
    texts_.clear();
    if (canvas_) destroy_texture(canvas_);
    canvas_ = nullptr;
}

void SdlRenderer::release_textures_except(const DrawList& shown) {
    std::set<std::string> images, lines;
    for (const DrawCall& c : shown.calls()) {
        if (c.type == DrawCall::Type::image) images.insert(c.name);
        if (c.type != DrawCall::Type::text) continue;
        for (const std::string& line : lines_of(c.name)) lines.insert(text_key(c.font, line, c.color));
    }
    auto drop_unshown = [this](std::unordered_map<std::string, Texture>& textures, const std::set<std::string>& kept) {
        for (auto it = textures.begin(); it != textures.end();) {
            if (kept.count(it->first)) {
                ++it;
                continue;
            }
            destroy_texture(it->second.texture);
            it = textures.erase(it);
        }
    };
    drop_unshown(images_, images);
    drop_unshown(texts_, lines);
}

void SdlRenderer::release_texture(const std::string& image) {
    auto it = images_.find(image);
    if (it == images_.end()) return;
    destroy_texture(it->second.texture);
    images_.erase(it);
}

void SdlRenderer::destroy_texture(SDL_Texture* texture) {
    if (frames_in_flight_) {
        finish_gl_();
        frames_in_flight_ = false;
        ++waits_for_drawing_;
    }
    SDL_DestroyTexture(texture);
}

void SdlRenderer::decode_ahead(const std::vector<std::string>& images) {
    std::vector<ImageCache::Wanted> wanted;
    // What has a texture already needs no decoding.
    for (const std::string& image : images) {
        if (failed_.count(image) || images_.count(image)) continue;
        std::string path = assets_.image_path(image);
        if (path.empty()) continue;
        const std::optional<Size> size = assets_.image_size ? assets_.image_size(image) : std::nullopt;
        // 0 stands for a size not known beforehand. The order of the list is kept, as it carries
        // the priority.
        const std::size_t bytes = size ? cache_.bytes_for(size->w, size->h) : 0;
        wanted.push_back({image, std::move(path), bytes});
    }
    cache_.want(std::move(wanted));
}

bool SdlRenderer::capture(const std::function<void()>& draw, const std::string& png_path, std::string& error) {
    // Only the address is kept, which is enough because draw() runs to its end before this
    // returns. end_frame() sees the pointer and saves the frame.
    capture_path_ = &png_path;
    capture_ok_ = false;
    // This message survives only if draw() never reaches end_frame(), which otherwise replaces the
    // result.
    capture_error_ = "the frame was never finished";
    draw();
    capture_path_ = nullptr;
    if (!capture_ok_) error = capture_error_;
    return capture_ok_;
}

bool SdlRenderer::read_window(std::vector<std::uint8_t>& rgba, int& w, int& h) {
    SDL_SetRenderTarget(renderer_, nullptr);
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    // The whole window, bars included: no logical size while reading.
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) == 0;
    // Put back whether or not the read worked, since later frames draw in logical coordinates.
    SDL_RenderSetLogicalSize(renderer_, lw, lh);
    return ok;
}

bool SdlRenderer::save_frame(const std::string& png_path, std::string& error) {
    // The letterboxed viewport in output pixels: the logical screen as shown
    // (on the canvas, the logical screen itself).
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
    // Written only to a regular file: a FIFO in the shot's place would wait for a reader.
    std::string problem;
    SDL_RWops* file = ok ? create_regular_stream(png_path, problem) : nullptr;
    if (ok) ok = file && IMG_SavePNG_RW(out, file, 1) == 0;
    if (!ok) error = "cannot write " + png_path + ": " + (problem.empty() ? SDL_GetError() : problem);
    if (out && out != shown) SDL_FreeSurface(out);
    SDL_FreeSurface(shown);
    return ok;
}

}  // namespace platform::sdl
