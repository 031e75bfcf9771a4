/*
 * Turns the app's drawing calls into calls to the page, which does the drawing and holds the
 * images. Image lists cross as one string with a newline after each name. They are built in
 * joined_, which release_textures_except() and decode_ahead() share, so each clears it before
 * filling it.
 */
#include "platform/web/web_renderer.h"

#include "platform/web/browser.h"

namespace platform::web {

WebRenderer::WebRenderer(std::function<std::optional<Size>(const std::string&)> image_size, int width, int height)
    : image_size_(std::move(image_size)), width_(width), height_(height) {}

void WebRenderer::begin_frame() { web_begin_frame(clear_color.r, clear_color.g, clear_color.b); }

void WebRenderer::draw_image(const std::string& image, double x, double y, double opacity) {
    if (opacity <= 0) return;
    // Wholly off the screen it shows nothing: it is neither fetched nor drawn.
    const std::optional<Size> size = image_size_(image);
    if (!size) return;
    // Touching an edge counts as outside: an image 100 wide at x = -100 ends at 0 and is skipped,
    // while at -99 one column still shows.
    if (x >= width_ || y >= height_ || x + size->w <= 0 || y + size->h <= 0) return;
    web_draw_image(image.c_str(), x, y, opacity > 1 ? 1 : opacity);
}

void WebRenderer::fill_rect(double x, double y, double w, double h, Color color) {
    web_fill_rect(x, y, w, h, color.r, color.g, color.b);
}

void WebRenderer::draw_text(Font font, const std::string& text, double x, double y, Color color) {
    web_draw_text(font == Font::heading, font_pixels(font), text.c_str(), x, y, color.r, color.g, color.b);
}

void WebRenderer::end_frame() {
    web_end_frame();
    ++presented_;
}

void WebRenderer::release_textures_except(const DrawList& shown) {
    joined_.clear();
    for (const std::string& image : shown.images()) joined_ += image + "\n";
    web_release_images_except(joined_.c_str());
}

void WebRenderer::release_texture(const std::string& image) { web_release_image(image.c_str()); }

void WebRenderer::decode_ahead(const std::vector<std::string>& images) {
    constexpr std::size_t bound = ahead_bound_mib << 20;
    std::size_t taken = 0;
    joined_.clear();
    for (const std::string& image : images) {
        const std::optional<Size> size = image_size_(image);
        if (!size) continue;
        // An image that does not fit beside those before it is passed over.
        const std::size_t bytes = static_cast<std::size_t>(size->w) * static_cast<std::size_t>(size->h) * 4;
        // The bound is 6291456 bytes. After a 720x1280 image (3686400) a second one is skipped,
        // yet a later 800x800 one (2560000) still fits, for 6246400 in all.
        if (taken + bytes > bound) continue;
        taken += bytes;
        joined_ += image + "\n";
    }
    // Sent even when empty, since the new list replaces the page's last one.
    web_load_ahead(joined_.c_str());
}

bool WebRenderer::take_arrivals() { return web_take_arrivals() != 0; }

}  // namespace platform::web
