// The soak's seeded random input, played into apps on other backends: the
// soak's own headless app runs beside them, and the generator reads it to
// choose each next action, as it does in the soak.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/input.h"
#include "soak/generator.h"
#include "soak/soak_run.h"

namespace e2e {

class SoakMirror {
public:
    explicit SoakMirror(std::uint64_t seed) : generator_(seed) {}

    // Plays the next action. `frame` is called once for every frame the soak's
    // app ran, with the input event queued for that frame (null for none); the
    // caller runs its own apps' frame with it. Events one finger cannot make
    // (the soak skips them) are left out.
    void next_action(const std::function<void(const platform::InputEvent*)>& frame);

    soak::SoakRun& run() { return run_; }

private:
    soak::SoakRun run_;
    soak::EventGenerator generator_;
};

}  // namespace e2e
