// Drawing interface: images with opacity, filled rectangles, text, and a
// texture cache whose unshown textures may be released at release points.
#pragma once

#include <string>

#include "platform/geometry.h"

namespace platform {

enum class Font { heading, small };

// What every backend draws alike: the colour a frame starts from, and each
// font's pixel size, which fits a title banner 700 px wide and 100 px high:
// one heading line of up to 52 characters, or two lines in either font.
inline constexpr Color clear_color{24, 24, 32};
constexpr int font_pixels(Font font) { return font == Font::heading ? 30 : 24; }

class DrawList;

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
    // A release point, passed on as a handler asks for it: the textures that
    // the screen does not show once the frame is done may go. The scene then
    // says which stay with release_textures_except(); a backend may wait for it.
    virtual void release_textures() = 0;
    // Drops every cached texture that `shown`, the screen's picture once a
    // frame with a release point is done, does not draw.
    virtual void release_textures_except(const DrawList& shown) = 0;
    // Drops one image's texture, once nothing on the screen shows it any more.
    virtual void release_texture(const std::string& image) = 0;
};

}  // namespace platform
