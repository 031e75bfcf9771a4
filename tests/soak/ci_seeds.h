// The fixed seeds of the CI soak, and the invariants whose feature has not
// reached the main line yet (checked by `make soak`, left out in CI).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soak {

// 10 seeds of 100000 frames: about a million frames in all.
constexpr long long ci_frames_per_seed = 100000;

inline std::vector<std::uint64_t> ci_seeds() { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; }

inline std::vector<std::string> ci_pending_invariants() { return {}; }

}  // namespace soak
