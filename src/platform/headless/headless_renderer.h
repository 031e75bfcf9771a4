// Headless drawing backend: records every draw call of the last frame.
// Implements: images with opacity, filled rectangles, text, texture release
// (counted, with what each release kept). Lacks: pixels; scripted runs that
// need pictures use the SDL backend.
#pragma once

#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/renderer.h"

namespace platform::headless {

using DrawCall = platform::DrawCall;

class HeadlessRenderer : public Renderer {
public:
    void begin_frame() override { current_.begin_frame(); }
    void draw_image(const std::string& image, double x, double y, double opacity) override {
        current_.draw_image(image, x, y, opacity);
    }
    void fill_rect(double x, double y, double w, double h, Color color) override { current_.fill_rect(x, y, w, h, color); }
    void draw_text(Font font, const std::string& text, double x, double y, Color color) override {
        current_.draw_text(font, text, x, y, color);
    }
    void end_frame() override {
        current_.end_frame();
        last_frame_.swap(current_);
        ++frames_drawn_;
    }
    void release_textures() override { ++texture_releases_; }
    void release_textures_except(const DrawList& shown) override { kept_at_release_ = shown.images(); }
    void release_texture(const std::string& image) override { released_images_.push_back(image); }

    const std::vector<DrawCall>& last_frame() const { return last_frame_.calls(); }
    // The draw calls of the last frame that drew this image.
    std::vector<DrawCall> images_named(const std::string& image) const;
    int texture_releases() const { return texture_releases_; }
    // The images the last release kept: those the screen showed once its frame was done.
    const std::vector<std::string>& kept_at_release() const { return kept_at_release_; }
    // Images whose texture was dropped one by one, in order.
    const std::vector<std::string>& released_images() const { return released_images_; }
    // Frames presented; a frame whose picture did not change is not.
    int frames_drawn() const { return frames_drawn_; }

private:
    DrawList current_;
    DrawList last_frame_;
    int texture_releases_ = 0;
    std::vector<std::string> kept_at_release_;
    std::vector<std::string> released_images_;
    int frames_drawn_ = 0;
};

}  // namespace platform::headless
