/*
 * Records drawing calls into reused slots and plays them back in the same order. A recording runs
 * from begin_frame, through the draw methods, to end_frame; only then do replay, images and
 * comparison see exactly that frame, because they walk the whole vector and not just the used
 * part.
 */
#include "platform/draw_list.h"

#include <algorithm>

namespace platform {

// Every field must be set here, since a reused slot still holds its old call. After a frame of 5
// calls, a new one of 3 overwrites slots 0 to 2, and end_frame cuts off the other two.
void DrawList::add(DrawCall::Type type, const std::string& name, double x, double y, double w, double h,
                   double opacity, Color color, Font font) {
    if (used_ == calls_.size()) calls_.emplace_back();
    DrawCall& c = calls_[used_++];
    c.type = type;
    c.name.assign(name);
    c.x = x;
    c.y = y;
    c.w = w;
    c.h = h;
    c.opacity = opacity;
    c.color = color;
    c.font = font;
}

void DrawList::draw_image(const std::string& image, double x, double y, double opacity) {
    add(DrawCall::Type::image, image, x, y, 0, 0, opacity, {}, Font::heading);
}

void DrawList::fill_rect(double x, double y, double w, double h, Color color) {
    add(DrawCall::Type::rect, {}, x, y, w, h, 1, color, Font::heading);
}

void DrawList::draw_text(Font font, const std::string& text, double x, double y, Color color) {
    add(DrawCall::Type::text, text, x, y, 0, 0, 1, color, font);
}

void DrawList::replay(Renderer& renderer) const {
    renderer.begin_frame();
    for (const DrawCall& c : calls_) {
        switch (c.type) {
        case DrawCall::Type::image: renderer.draw_image(c.name, c.x, c.y, c.opacity); break;
        case DrawCall::Type::rect: renderer.fill_rect(c.x, c.y, c.w, c.h, c.color); break;
        case DrawCall::Type::text: renderer.draw_text(c.font, c.name, c.x, c.y, c.color); break;
        }
    }
    renderer.end_frame();
}

std::vector<std::string> DrawList::images() const {
    std::vector<std::string> out;
    for (const DrawCall& c : calls_) {
        if (c.type == DrawCall::Type::image && c.opacity > 0) out.push_back(c.name);
    }
    // unique only drops neighbouring duplicates, hence the sort; the result is in name order, not
    // drawing order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace platform
