// Where the runtime learns an image's size without drawing it.
#pragma once

#include <optional>
#include <string>

#include "platform/geometry.h"

namespace platform {

// Answers the pixel size of a named image asset; std::nullopt when the asset
// is missing or unusable. Sizes drive hit tests and overlaps, so they must be
// known without any texture being resident.
class ImageSizes {
public:
    virtual ~ImageSizes() = default;
    virtual std::optional<Size> image_size(const std::string& image) const = 0;
};

}  // namespace platform
