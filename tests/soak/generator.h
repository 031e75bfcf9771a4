// Seeded random input for the soak: taps on the controls the current screen
// offers and anywhere, swipes, vertical drags, the back key, the desktop's
// keys, wheel notches and touchpad scrolls, and waits, often with no pause
// between them so that they land mid-animation and mid-gesture.
#pragma once

#include <cstdint>

#include "soak/soak_event.h"
#include "soak/soak_run.h"

namespace soak {

// A small deterministic generator, the same on every platform.
class Random {
public:
    // Neighbouring seeds must not give shifted copies of one stream, so the
    // seed is mixed before use.
    explicit Random(std::uint64_t seed) : state_(seed) { state_ = next() ^ 0x2545F4914F6CDD1DULL; }
    std::uint64_t next();
    // From `low` to `high`, both included.
    int range(int low, int high);
    bool chance(int percent) { return range(1, 100) <= percent; }

private:
    std::uint64_t state_;
};

class EventGenerator {
public:
    explicit EventGenerator(std::uint64_t seed) : random_(seed) {}

    // Appends the events of one user action, chosen for the app as it stands.
    void next_action(SoakRun& run, EventList& out);

private:
    void tap_control(SoakRun& run, EventList& out);
    void tap_anywhere(SoakRun& run, EventList& out);
    void swipe(SoakRun& run, EventList& out);
    void vertical_drag(SoakRun& run, EventList& out);
    void slide_off_control(SoakRun& run, EventList& out);
    void desktop_key(EventList& out);
    void wheel(EventList& out);
    void short_wait(EventList& out);
    void gap(EventList& out);

    Random random_;
};

}  // namespace soak
