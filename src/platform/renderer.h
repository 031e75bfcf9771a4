// Drawing interface: images with opacity, filled rectangles, text, and a
// texture cache that may be released at any time.
#pragma once

#include <string>

#include "platform/geometry.h"

namespace platform {

enum class Font { heading, small };

class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame on a cleared logical screen.
    virtual void begin_frame() = 0;
    // Draws a named image with its top-left corner at (x, y); opacity 0 to 1.
    // A missing image draws nothing.
    virtual void draw_image(const std::string& image, double x, double y, double opacity) = 0;
    virtual void fill_rect(double x, double y, double w, double h, Color color) = 0;
    // Left-aligned text; '#' starts a new line. (x, y) is the top of the first line.
    virtual void draw_text(Font font, const std::string& text, double x, double y, Color color) = 0;
    // Shows the finished frame.
    virtual void end_frame() = 0;
    // Drops every cached texture; the next draw of an image loads it again.
    virtual void release_textures() = 0;
    // Drops one image's texture, once nothing on the screen shows it any more.
    virtual void release_texture(const std::string& image) = 0;
};

}  // namespace platform
