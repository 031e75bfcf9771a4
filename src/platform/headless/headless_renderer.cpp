/*
 * Copies the last finished frame's image calls of one name, in drawing order, including those with
 * opacity 0.
 */
#include "platform/headless/headless_renderer.h"

namespace platform::headless {

std::vector<DrawCall> HeadlessRenderer::images_named(const std::string& image) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : last_frame_.calls()) {
        if (c.type == DrawCall::Type::image && c.name == image) out.push_back(c);
    }
    return out;
}

}  // namespace platform::headless
