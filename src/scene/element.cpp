/*
 * Finds an element's named numbers by linear scan; the mutable lookup adds a missing name at 0.0,
 * the const one returns the fallback.
 */
#include "scene/element.h"

namespace scene {

double& Element::field(std::string_view name) {
    for (auto& [key, value] : fields_) {
        if (key == name) return value;
    }
    fields_.emplace_back(std::string(name), 0.0);
    return fields_.back().second;
}

double Element::field_or(std::string_view name, double fallback) const {
    for (const auto& [key, value] : fields_) {
        if (key == name) return value;
    }
    return fallback;
}

}  // namespace scene
