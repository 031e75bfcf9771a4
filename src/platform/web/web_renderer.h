// Drawing in the browser: a 2D canvas at the device's pixels, the logical
// screen letterboxed in it. Images are fetched from the pack by URL and
// decoded by the browser, ahead when the loop asks, and drawn the first frame
// after they arrive; text is drawn by the browser in the pack's fonts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/renderer.h"

namespace platform::web {

class WebRenderer : public Renderer {
public:
    // The decoded pixels of the images fetched ahead stay within this bound.
    static constexpr std::size_t ahead_bound_mib = 6;

    // `image_size` says an image's size (none when the pack has no usable one).
    WebRenderer(std::function<std::optional<Size>(const std::string&)> image_size, int width, int height);

    void begin_frame() override;
    void draw_image(const std::string& image, double x, double y, double opacity) override;
    void fill_rect(double x, double y, double w, double h, Color color) override;
    void draw_text(Font font, const std::string& text, double x, double y, Color color) override;
    void end_frame() override;
    // The drop waits for release_textures_except(), which says what stays.
    void release_textures() override {}
    void release_textures_except(const DrawList& shown) override;
    void release_texture(const std::string& image) override;

    // The images the next touch may need, most wanted first: those that fit
    // in the bound, beside those before them, are fetched ahead.
    void decode_ahead(const std::vector<std::string>& images);
    // Whether an image arrived since the last call, so the picture may differ.
    bool take_arrivals();
    // Frames drawn and shown so far.
    int frames_presented() const { return presented_; }

private:
    std::function<std::optional<Size>(const std::string&)> image_size_;
    int width_;
    int height_;
    int presented_ = 0;
    std::string joined_;
};

}  // namespace platform::web
