// Small queries on the reader screen shared by the reader tests.
#pragma once

#include <string>

#include "scene/scene.h"
#include "support/app_harness.h"

namespace reader_test {

// The element of the kind whether active or not; nullptr when none exists.
inline const scene::Element* any_of(const scene::Scene& scene, const std::string& kind) {
    for (const scene::Element* e : scene.elements()) {
        if (e->kind() == kind) return e;
    }
    return nullptr;
}

inline bool is_active(const scene::Scene& scene, const std::string& kind) { return scene.exists(kind); }

// Press at one point and release at another, one frame each, with no move between.
inline void swipe(testing_support::AppHarness& h, double x0, double x1, double y = 500) {
    h.press(x0, y);
    h.release(x1, y);
}

}  // namespace reader_test
