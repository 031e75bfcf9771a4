/*
 * Shrinks an event list that broke an invariant by replaying ever smaller candidates. shrink()
 * replays the list as given, then runs up to four rounds of passes that drop chunks, touches and
 * single events and shorten waits. The passes share `current_`, the last list seen to fail, and
 * change it through try_candidate(), which also counts replays against the budget. As a replay
 * reports the events it applied, an accepted candidate may shorten `current_` further than the
 * pass asked, so positions must be checked again after a success.
 */
#include "soak/shrink.h"

#include <algorithm>

namespace soak {

// The lambda holds its own copies of both arguments, so it may outlive the caller's. Each call
// builds a new run and checker, which keeps one candidate's state out of the next.
Replay replay_on_fresh_app(std::string settings_text, std::set<std::string> only) {
    return [settings_text, only](const EventList& events, EventList* effective) -> std::optional<Failure> {
        SoakRun run(settings_text);
        InvariantChecker checker(only);
        std::optional<Failure> failure;
        const SoakRun::FrameHook hook = [&](SoakRun& r) {
            failure = checker.check(r);
            return !failure;
        };
        if (effective) effective->clear();
        for (const SoakEvent& e : events) {
            bool applied = false;
            const long long before = run.frames();
            const bool go_on = run.apply(e, hook, &applied);
            if (applied && effective) {
                effective->push_back(e);
                // A wait cut short by the failure counts only the frames it ran.
                if (!go_on && e.type == SoakEvent::Type::wait)
                    effective->back().frames = static_cast<int>(run.frames() - before);
            }
            if (!go_on) break;
        }
        return failure;
    };
}

namespace {

class Shrinker {
public:
    Shrinker(const std::string& invariant, const Replay& replay, ShrinkLimits limits)
        : invariant_(invariant), replay_(replay), limits_(limits), start_(std::chrono::steady_clock::now()) {}

    bool out_of_budget() const {
        return replays_ >= limits_.max_replays || std::chrono::steady_clock::now() - start_ > limits_.max_time;
    }

    // Whether the candidate still fails the invariant; if so `current_`
    // becomes what of it was applied, up to the failure.
    bool try_candidate(const EventList& candidate) {
        // A spent budget answers like a candidate that does not fail, so `current_` stays as it
        // was and the passes stop at their own budget checks.
        if (out_of_budget()) return false;
        ++replays_;
        EventList effective;
        std::optional<Failure> f = replay_(candidate, &effective);
        // Failing another invariant does not count, or the shrinking could drift to a different
        // fault.
        if (!f || f->invariant != invariant_) return false;
        current_ = std::move(effective);
        failure_ = *f;
        return true;
    }

    // Removes chunks of shrinking size, as long as the rest still fails.
    bool drop_chunks() {
        bool changed = false;
        std::size_t parts = 2;
        while (current_.size() >= 2 && !out_of_budget()) {
            const std::size_t n = current_.size();
            // Rounded up, so the pieces cover the whole list: 5 events in 2 parts give a chunk of
            // 3, tried as 0-2 and 3-4. If neither can go, 4 parts give chunks of 2, then 5 parts
            // give single events.
            const std::size_t chunk = (n + parts - 1) / parts;
            bool dropped = false;
            for (std::size_t start = 0; start < n; start += chunk) {
                EventList candidate(current_.begin(), current_.begin() + static_cast<long>(start));
                candidate.insert(candidate.end(), current_.begin() + static_cast<long>(std::min(n, start + chunk)),
                                 current_.end());
                if (try_candidate(candidate)) {
                    dropped = changed = true;
                    break;
                }
            }
            if (dropped) {
                parts = std::max<std::size_t>(2, parts - 1);
            } else if (chunk <= 1) {
                break;
            } else {
                parts = std::min(current_.size(), parts * 2);
            }
        }
        return changed;
    }

    // Removes whole touches, from the press to its release, last first: a
    // press taken out alone leaves its moves and release to be skipped anyway.
    bool drop_touches() {
        bool changed = false;
        for (std::size_t end = current_.size(); end-- > 0 && !out_of_budget();) {
            if (end >= current_.size() || current_[end].type != SoakEvent::Type::release) continue;
            std::size_t start = end;
            while (start > 0 && current_[start].type != SoakEvent::Type::press) --start;
            if (current_[start].type != SoakEvent::Type::press) continue;
            EventList candidate(current_.begin(), current_.begin() + static_cast<long>(start));
            candidate.insert(candidate.end(), current_.begin() + static_cast<long>(end) + 1, current_.end());
            if (try_candidate(candidate)) {
                changed = true;
                // Go on just before the dropped press, as what now stands at `start` came after
                // the release and was already looked at: with a press at 4 and its release at 6,
                // the loop looks at 3 next.
                end = std::min(end, current_.size());
                if (start < end) end = start;
            }
        }
        return changed;
    }

    // Goes from the back so that an erased event does not move the ones still to be tried.
    bool drop_single_events() {
        bool changed = false;
        for (std::size_t i = current_.size(); i-- > 0 && !out_of_budget();) {
            if (i >= current_.size()) continue;
            EventList candidate = current_;
            candidate.erase(candidate.begin() + static_cast<long>(i));
            if (try_candidate(candidate)) changed = true;
        }
        return changed;
    }

    // Joins neighbouring waits, then finds for each wait the fewest frames
    // that still fail (by halving, then a binary search).
    bool shorten_waits() {
        bool changed = false;
        EventList joined;
        for (const SoakEvent& e : current_) {
            if (e.type == SoakEvent::Type::wait && !joined.empty() && joined.back().type == SoakEvent::Type::wait)
                joined.back().frames += e.frames;
            else
                joined.push_back(e);
        }
        if (joined.size() != current_.size() && try_candidate(joined)) changed = true;
        for (std::size_t i = 0; i < current_.size() && !out_of_budget(); ++i) {
            if (current_[i].type != SoakEvent::Type::wait) continue;
            // A binary search that takes counts below `low` as not failing. With 7 frames where 5
            // are needed: 3 passes, so low is 4; 5 fails, so high is 5; 4 passes, so low is 5 and
            // the search ends.
            int low = 0, high = current_[i].frames;  // `high` frames fail
            while (low < high && !out_of_budget()) {
                const int mid = low + (high - low) / 2;
                EventList candidate = current_;
                candidate[i].frames = mid;
                if (!try_candidate(candidate)) {
                    low = mid + 1;
                    continue;
                }
                changed = true;
                // The accepted replay may have ended before this wait or inside it, so its place
                // and its frames are read anew.
                if (i >= current_.size() || current_[i].type != SoakEvent::Type::wait) break;
                high = std::min(mid, current_[i].frames);
            }
        }
        return changed;
    }

    EventList current_;
    Failure failure_;
    int replays_ = 0;

private:
    std::string invariant_;
    // Held by reference: the caller's replay must outlive the Shrinker.
    const Replay& replay_;
    ShrinkLimits limits_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

ShrinkResult shrink(const EventList& failing, const std::string& invariant, const Replay& replay,
                    ShrinkLimits limits) {
    Shrinker s(invariant, replay, limits);
    ShrinkResult result;
    if (!s.try_candidate(failing)) {
        // Not reproducible as given: hand it back untouched.
        result.events = failing;
        result.failure = Failure{invariant, "did not fail again on replay", 0};
        result.replays = s.replays_;
        return result;
    }
    for (int round = 0; round < 4; ++round) {
        bool changed = s.drop_chunks();
        // The pass stands left of `||` so that it runs even when `changed` is already true.
        changed = s.drop_touches() || changed;
        changed = s.drop_single_events() || changed;
        changed = s.shorten_waits() || changed;
        if (!changed || s.out_of_budget()) break;
    }
    // Waits of no frames do nothing.
    EventList cleaned;
    for (const SoakEvent& e : s.current_) {
        if (!(e.type == SoakEvent::Type::wait && e.frames == 0)) cleaned.push_back(e);
    }
    // The list without them must fail again to be taken; if it does not, or the budget is spent,
    // the empty waits stay in the result.
    if (cleaned.size() != s.current_.size()) s.try_candidate(cleaned);
    result.events = s.current_;
    result.failure = s.failure_;
    result.replays = s.replays_;
    result.out_of_budget = s.out_of_budget();
    return result;
}

}  // namespace soak
