// Headless drawing backend: records every draw call of the last frame.
// Implements: images with opacity, filled rectangles, text, texture release
// (counted). Lacks: pixels; scripted runs that need pictures use the SDL backend.
#pragma once

#include <string>
#include <vector>

#include "platform/renderer.h"

namespace platform::headless {

struct DrawCall {
    enum class Type { image, rect, text };
    Type type = Type::image;
    std::string name;  // image name, or the text
    double x = 0, y = 0, w = 0, h = 0;
    double opacity = 1;
    Color color;
    Font font = Font::heading;
};

class HeadlessRenderer : public Renderer {
public:
    void begin_frame() override { current_.clear(); }
    void draw_image(const std::string& image, double x, double y, double opacity) override;
    void fill_rect(double x, double y, double w, double h, Color color) override;
    void draw_text(Font font, const std::string& text, double x, double y, Color color) override;
    void end_frame() override {
        last_frame_.swap(current_);
        ++frames_drawn_;
    }
    void release_textures() override { ++texture_releases_; }
    void release_texture(const std::string& image) override { released_images_.push_back(image); }

    const std::vector<DrawCall>& last_frame() const { return last_frame_; }
    // The draw calls of the last frame that drew this image.
    std::vector<DrawCall> images_named(const std::string& image) const;
    int texture_releases() const { return texture_releases_; }
    // Images whose texture was dropped one by one, in order.
    const std::vector<std::string>& released_images() const { return released_images_; }
    int frames_drawn() const { return frames_drawn_; }

private:
    std::vector<DrawCall> current_;
    std::vector<DrawCall> last_frame_;
    int texture_releases_ = 0;
    std::vector<std::string> released_images_;
    int frames_drawn_ = 0;
};

}  // namespace platform::headless
