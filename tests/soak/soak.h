// The soak: seeded random runs over the whole app, checked after every
// frame, with each fault shrunk to a short script that reproduces it.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "soak/invariants.h"
#include "soak/shrink.h"
#include "soak/soak_event.h"

namespace soak {

struct SoakOptions {
    std::vector<std::uint64_t> seeds;
    long long frames_per_seed = 100000;
    // When above 0, seeds run one after another, from the first given, until
    // this much time has passed; the seed running then stops where it is.
    double seconds = 0;
    // A seed runs as a chain of episodes, each a new app on the data folder
    // the previous one left; a fault is shrunk within its episode.
    long long episode_frames = 20000;
    bool shrink = true;
    ShrinkLimits shrink_limits;
    // Invariants to check; all of them when empty.
    std::set<std::string> only;
    // Invariants left out.
    std::set<std::string> skip;
};

struct FoundFault {
    std::uint64_t seed = 0;
    int episode = 0;
    Failure failure;
    // data.ini as the episode found it; empty for none.
    std::string settings_text;
    EventList original;
    EventList shrunk;
    int replays = 0;
};

struct SoakReport {
    long long frames = 0;
    int seeds_run = 0;
    std::vector<FoundFault> faults;
};

// Runs every seed (or seeds for the given time) and reports its progress to `log`.
SoakReport run_soak(const SoakOptions& options, std::ostream& log);

// One seed up to its first fault, its frames or the deadline; `frames` counts the frames run.
std::optional<FoundFault> run_seed(std::uint64_t seed, const SoakOptions& options, long long& frames,
                                   std::chrono::steady_clock::time_point deadline =
                                       std::chrono::steady_clock::time_point::max());

// Seed, invariant, what failed, data.ini and the shortest script.
std::string describe(const FoundFault& fault);

// The invariants the run checks, from the options.
std::set<std::string> checked_invariants(const SoakOptions& options);

}  // namespace soak
