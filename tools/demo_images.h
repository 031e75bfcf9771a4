// Paints each image of the demo content pack from its name and size.
#pragma once

#include <memory>
#include <string>

#include "canvas.h"
#include "content/catalogue.h"
#include "demo_pack.h"
#include "platform/geometry.h"

namespace tools {

struct PaintContext {
    const content::Catalogue& catalogue;
    const tools::DemoPack& pack;
};

// The image `name` at exactly `size`. Every name gets a picture: one this
// painter has no design for becomes a labelled box.
std::unique_ptr<Canvas> paint_demo_image(const std::string& name, platform::Size size, const PaintContext& ctx,
                                         Fonts& fonts);

}  // namespace tools
