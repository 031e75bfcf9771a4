// Delta debugging of a failing event list: drop chunks, then single events,
// then shorten waits, replaying each candidate from a fresh app.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "soak/invariants.h"
#include "soak/soak_event.h"

namespace soak {

// Replays `events` from a fresh app; on a failure returns it and puts in
// `effective` the events actually applied up to the failing one.
using Replay = std::function<std::optional<Failure>(const EventList& events, EventList* effective)>;

// A replay on a fresh SoakRun with the given data.ini text and invariants.
Replay replay_on_fresh_app(std::string settings_text, std::set<std::string> only = {});

struct ShrinkLimits {
    int max_replays = 4000;
    std::chrono::milliseconds max_time{std::chrono::seconds(120)};
};

struct ShrinkResult {
    EventList events;
    Failure failure;
    int replays = 0;
    bool out_of_budget = false;
};

// The shortest list found that still fails the same invariant as `failing`.
// `failing` must fail that invariant when replayed.
ShrinkResult shrink(const EventList& failing, const std::string& invariant, const Replay& replay,
                    ShrinkLimits limits = {});

}  // namespace soak
