// The rest watch over the soak's random input: once the app is at rest, the
// frames that run without input leave it at rest, whatever the screen, the
// gesture cut short or the sound, so that a loop that stops stepping there
// (the browser's) misses nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/rest_watch.h"
#include "soak/generator.h"
#include "soak/soak_run.h"

namespace {

TEST(RestWatchSoak, AtRestNothingChangesUntilInputComes) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        soak::SoakRun run;
        soak::EventGenerator generator(seed);
        app::RestWatch watch;
        bool rested = false;
        int rests = 0;
        std::string failure;
        const soak::SoakRun::FrameHook hook = [&](soak::SoakRun& r) {
            const bool now = watch.after_step(r.app().scene(), r.app().state(), false, r.app().desktop_idle());
            if (rested && !now) {
                failure = "seed " + std::to_string(seed) + ", frame " + std::to_string(r.frames()) + " on " +
                          r.app().scene().screen() + ": changed at rest without input";
                return false;
            }
            rests += now && !rested;
            rested = now;
            return true;
        };
        while (run.frames() < 8000 && failure.empty()) {
            soak::EventList action;
            generator.next_action(run, action);
            for (const soak::SoakEvent& e : action) {
                if (e.type != soak::SoakEvent::Type::wait) {
                    watch.wake();
                    rested = false;
                }
                if (!run.apply(e, hook)) break;
            }
        }
        EXPECT_EQ(failure, "");
        // The runs do come to rest, often.
        EXPECT_GT(rests, 10) << "seed " << seed;
    }
}

}  // namespace
