#include "platform/headless/headless_renderer.h"

namespace platform::headless {

void HeadlessRenderer::draw_image(const std::string& image, double x, double y, double opacity) {
    DrawCall c;
    c.type = DrawCall::Type::image;
    c.name = image;
    c.x = x;
    c.y = y;
    c.opacity = opacity;
    current_.push_back(std::move(c));
}

void HeadlessRenderer::fill_rect(double x, double y, double w, double h, Color color) {
    DrawCall c;
    c.type = DrawCall::Type::rect;
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    c.color = color;
    current_.push_back(std::move(c));
}

void HeadlessRenderer::draw_text(Font font, const std::string& text, double x, double y, Color color) {
    DrawCall c;
    c.type = DrawCall::Type::text;
    c.name = text;
    c.x = x;
    c.y = y;
    c.color = color;
    c.font = font;
    current_.push_back(std::move(c));
}

std::vector<DrawCall> HeadlessRenderer::images_named(const std::string& image) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : last_frame_) {
        if (c.type == DrawCall::Type::image && c.name == image) out.push_back(c);
    }
    return out;
}

}  // namespace platform::headless
