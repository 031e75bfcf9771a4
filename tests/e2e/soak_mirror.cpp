/*
 * Asks the generator for events that suit the soak run's present state, applies each to that run
 * first, and passes on only those reported as applied: a wait as e.frames null calls, the other
 * types as one translated input event.
 */
#include "e2e/soak_mirror.h"

namespace e2e {

void SoakMirror::next_action(const std::function<void(const platform::InputEvent*)>& frame) {
    using T = soak::SoakEvent::Type;
    using In = platform::InputEvent::Type;
    soak::EventList events;
    generator_.next_action(run_, events);
    for (const soak::SoakEvent& e : events) {
        bool applied = false;
        run_.apply(e, nullptr, &applied);
        if (!applied) continue;
        if (e.type == T::wait) {
            for (int i = 0; i < e.frames; ++i) frame(nullptr);
            continue;
        }
        const In type = e.type == T::press ? In::press : e.type == T::move ? In::move : e.type == T::release ? In::release : In::back;
        const platform::InputEvent input{type, static_cast<double>(e.x), static_cast<double>(e.y)};
        frame(&input);
    }
}

}  // namespace e2e
