// A frame's drawing as a list of calls: recorded like any renderer, compared
// with the list of another frame, and replayed into a real renderer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/renderer.h"

namespace platform {

struct DrawCall {
    enum class Type { image, rect, text };
    Type type = Type::image;
    std::string name;  // image name, or the text
    double x = 0, y = 0, w = 0, h = 0;
    double opacity = 1;
    Color color;
    Font font = Font::heading;

    bool operator==(const DrawCall& o) const {
        return type == o.type && x == o.x && y == o.y && w == o.w && h == o.h && opacity == o.opacity &&
               color.r == o.color.r && color.g == o.color.g && color.b == o.color.b && font == o.font &&
               name == o.name;
    }
    bool operator!=(const DrawCall& o) const { return !(*this == o); }
};

// Recording a frame overwrites the calls of the one before in place, so that a
// still screen, recorded 60 times a second, reuses their strings instead of
// allocating them anew; end_frame() drops what the new frame did not reach.
class DrawList : public Renderer {
public:
    void begin_frame() override { used_ = 0; }
    void draw_image(const std::string& image, double x, double y, double opacity) override;
    void fill_rect(double x, double y, double w, double h, Color color) override;
    void draw_text(Font font, const std::string& text, double x, double y, Color color) override;
    void end_frame() override { calls_.resize(used_); }
    // A list holds no textures: nothing to release.
    void release_textures() override {}
    void release_texture(const std::string&) override {}
    void release_textures_except(const DrawList&) override {}

    const std::vector<DrawCall>& calls() const { return calls_; }
    // Draws the list into `renderer` as one whole frame.
    void replay(Renderer& renderer) const;
    // The images the list draws (opacity above 0), each once.
    std::vector<std::string> images() const;

    bool operator==(const DrawList& o) const { return calls_ == o.calls_; }
    bool operator!=(const DrawList& o) const { return calls_ != o.calls_; }
    void swap(DrawList& o) {
        calls_.swap(o.calls_);
        std::swap(used_, o.used_);
    }

private:
    // Writes the next call over an old one, or adds it.
    void add(DrawCall::Type type, const std::string& name, double x, double y, double w, double h, double opacity,
             Color color, Font font);

    std::vector<DrawCall> calls_;
    std::size_t used_ = 0;
};

}  // namespace platform
