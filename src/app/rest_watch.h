// Whether the app is at rest: a step that neither drew a new picture nor
// changed any element or the app state leaves the next step without input
// just the same, since every per-frame handler and countdown acts only on
// what is watched here (places, sizes, opacity, speed, countdowns, the state),
// and no handler reads the frame number. A loop that need not keep a clock
// for anything else (the browser's) may then stop stepping until input, an
// image's arrival or a redraw comes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/app_state.h"
#include "scene/scene.h"

namespace app {

class RestWatch {
public:
    // After each step: whether two steps in a row have now left everything as
    // it was. `presented` says the step drew a new picture; `quiet`, that no
    // input or desktop gesture waits.
    bool after_step(const scene::Scene& scene, const core::AppState& state, bool presented, bool quiet);
    // Input or a redraw came: the next step starts the count again.
    void wake() { unchanged_steps_ = 0; }

private:
    std::uint64_t fingerprint(const scene::Scene& scene, const core::AppState& state) const;

    std::uint64_t last_ = 0;
    int unchanged_steps_ = 0;
};

}  // namespace app
