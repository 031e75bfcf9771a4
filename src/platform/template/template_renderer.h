// A new platform's drawing, to fill in: every function the app calls, each
// stubbed with what it must do. Copy this folder to src/platform/NAME/,
// rename the classes, and fill in each body; the headless backend is the
// smallest working example, the SDL and browser backends the full ones.
// Implements: nothing yet (draws nothing, keeps nothing). Lacks: everything.
#pragma once

#include <string>

#include "platform/draw_list.h"
#include "platform/renderer.h"

namespace platform::template_backend {

class TemplateRenderer : public Renderer {
public:
    // Clear the whole screen to platform::clear_color, then draw in the
    // logical 720x1280 screen, letterboxed and scaled to the display.
    void begin_frame() override {}
    // Draw the pack's images/IMAGE.png with its top-left corner at (x, y),
    // `opacity` 0 to 1. Decode it on first use (or ahead, when asked) and
    // keep it until released; a missing or broken image draws nothing. A
    // frame must never wait long for a file: an image not decoded yet may be
    // drawn the frame it arrives.
    void draw_image(const std::string& image, double x, double y, double opacity) override {
        (void)image, (void)x, (void)y, (void)opacity;
    }
    void fill_rect(double x, double y, double w, double h, Color color) override {
        (void)x, (void)y, (void)w, (void)h, (void)color;
    }
    // Left-aligned lines in the pack's fonts (fonts/heading.ttf, fonts/small.ttf)
    // at platform::font_pixels(font); '#' starts a new line; (x, y) is the top
    // of the first line.
    void draw_text(Font font, const std::string& text, double x, double y, Color color) override {
        (void)font, (void)text, (void)x, (void)y, (void)color;
    }
    // Show the finished frame.
    void end_frame() override {}
    // A release point: the images the screen does not show may go. The
    // scene says which stay with release_textures_except().
    void release_textures() override {}
    // Drop every kept image that `shown` (the screen's picture) does not draw.
    void release_textures_except(const DrawList& shown) override { (void)shown; }
    // Drop one image, once nothing on the screen shows it.
    void release_texture(const std::string& image) override { (void)image; }
};

}  // namespace platform::template_backend
