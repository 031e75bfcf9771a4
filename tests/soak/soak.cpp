/*
 * Drives the app with random input from seeds and reports the faults as short scripts. run_soak()
 * gives each seed to run_seed(), which plays it as episodes: one generator runs through them all,
 * while each episode has a new app and checker and starts from the settings text the previous one
 * left. The first failure ends the seed, and its applied events go through shrink() on a replay
 * with the same settings and invariants. describe() then turns the fault into text for the log.
 */
#include "soak/soak.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <sstream>

#include "soak/generator.h"
#include "soak/soak_run.h"

namespace soak {

// A name in both `only` and `skip` is left out.
std::set<std::string> checked_invariants(const SoakOptions& options) {
    std::set<std::string> out;
    for (const std::string& name : InvariantChecker::all_names()) {
        if ((options.only.empty() || options.only.count(name)) && !options.skip.count(name)) out.insert(name);
    }
    return out;
}

std::optional<FoundFault> run_seed(std::uint64_t seed, const SoakOptions& options, long long& frames,
                                   std::chrono::steady_clock::time_point deadline) {
    const std::set<std::string> checked = checked_invariants(options);
    EventGenerator generator(seed);
    std::string settings;  // the first episode starts with no data.ini
    frames = 0;
    bool late = false;
    for (int episode = 1; frames < options.frames_per_seed && !late; ++episode) {
        SoakRun run(settings);
        InvariantChecker checker(checked);
        std::optional<Failure> failure;
        const SoakRun::FrameHook hook = [&](SoakRun& r) {
            failure = checker.check(r);
            return !failure;
        };
        EventList applied_events;
        EventList action;
        // The last episode gets what is left of the seed: with 5000 frames to go and 20000 an
        // episode, the budget is 5000.
        const long long budget = std::min(options.episode_frames, options.frames_per_seed - frames);
        while (run.frames() < budget && !failure) {
            // The clock is read between actions, so an action under way is finished before a late
            // seed stops.
            if (std::chrono::steady_clock::now() >= deadline) {
                late = true;
                break;
            }
            action.clear();
            generator.next_action(run, action);
            for (SoakEvent e : action) {
                // The episode ends on its frame budget, in the middle of a wait if need be.
                if (e.type == SoakEvent::Type::wait)
                    e.frames = static_cast<int>(std::min<long long>(e.frames, budget - run.frames()));
                bool applied = false;
                const bool go_on = run.apply(e, hook, &applied);
                // A wait in which the failure came is recorded at its full length; the replay
                // while shrinking cuts it to the frames it ran.
                if (applied) applied_events.push_back(e);
                if (!go_on) break;
            }
        }
        frames += run.frames();
        if (!failure) {
            settings = run.settings_text();
            continue;
        }
        FoundFault fault;
        fault.seed = seed;
        fault.episode = episode;
        fault.failure = *failure;
        // Still the text this episode began with, as `settings` moves on only after an episode
        // without a failure.
        fault.settings_text = settings;
        fault.original = applied_events;
        fault.shrunk = applied_events;
        if (options.shrink) {
            ShrinkResult r = shrink(applied_events, failure->invariant, replay_on_fresh_app(settings, checked),
                                    options.shrink_limits);
            fault.shrunk = r.events;
            fault.replays = r.replays;
            // The shrunk list's failure is taken only if it was reproduced: shrink() marks a list
            // that did not fail again with frame 0.
            if (r.failure.invariant == failure->invariant && r.failure.frame > 0) fault.failure = r.failure;
        }
        return fault;
    }
    return std::nullopt;
}

SoakReport run_soak(const SoakOptions& options, std::ostream& log) {
    SoakReport report;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::vector<std::uint64_t> seeds = options.seeds;
    if (seeds.empty()) seeds.push_back(1);
    for (std::size_t i = 0;; ++i) {
        std::uint64_t seed;
        if (options.seconds > 0) {
            if (elapsed() >= options.seconds) break;
            // Past the given seeds it counts up from the last: with 3 and 8 given, the run takes
            // 3, 8, 9, 10 and so on until time is up.
            seed = i < seeds.size() ? seeds[i] : seeds.back() + (i - seeds.size() + 1);
        } else {
            if (i >= seeds.size()) break;
            seed = seeds[i];
        }
        long long frames = 0;
        // Counted from the start of the whole run, so all seeds share the one limit.
        const auto deadline = options.seconds > 0
                                  ? start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                std::chrono::duration<double>(options.seconds))
                                  : std::chrono::steady_clock::time_point::max();
        std::optional<FoundFault> fault = run_seed(seed, options, frames, deadline);
        report.frames += frames;
        ++report.seeds_run;
        if (fault) {
            log << describe(*fault) << std::flush;
            report.faults.push_back(*fault);
        } else {
            log << "seed " << seed << ": " << frames << " frames, no fault\n" << std::flush;
        }
    }
    log << report.seeds_run << " seeds, " << report.frames << " frames, " << report.faults.size() << " faults in "
        << static_cast<int>(elapsed()) << " s\n";
    return report;
}

// What stands around the script starts with '#', which parse_script() takes as a comment, so the
// report can be read back as a script as long as the failure's detail holds no line break.
std::string describe(const FoundFault& f) {
    std::ostringstream out;
    out << "# FAULT seed " << f.seed << " episode " << f.episode << ": " << f.failure.invariant << ": "
        << f.failure.detail << "\n";
    out << "# reproduce: make soak SEEDS=" << f.seed << "   (episode " << f.episode << ", " << f.original.size()
        << " events shrunk to " << f.shrunk.size() << " in " << f.replays << " replays)\n";
    if (f.settings_text.empty()) {
        out << "# data.ini: none\n";
    } else {
        out << "# data.ini before the first event:\n";
        std::istringstream lines(f.settings_text);
        for (std::string line; std::getline(lines, line);) out << "#   " << line << "\n";
    }
    out << "# script (" << f.shrunk.size() << " commands, " << total_frames(f.shrunk)
        << " frames; the app starts on the menu):\n";
    out << to_script(f.shrunk);
    out << "# end of script\n";
    return out.str();
}

}  // namespace soak
