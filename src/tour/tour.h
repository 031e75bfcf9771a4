// The first-use tour of the player controls: a pointer and a caption per
// control, one step on per release, switched off for good when it ends.
#pragma once

#include <array>
#include <string_view>

#include "core/services.h"
#include "scene/behaviour.h"
#include "scene/scene.h"

namespace tour {

namespace kind {
inline constexpr std::string_view tool_tip_pointer = "tool_tip_pointer";
inline constexpr std::string_view tool_tip_loop = "tool_tip_loop";
inline constexpr std::string_view tool_tip_play = "tool_tip_play";
inline constexpr std::string_view tool_tip_previous = "tool_tip_previous";
inline constexpr std::string_view tool_tip_next = "tool_tip_next";
inline constexpr std::string_view tool_tip_stop = "tool_tip_stop";
inline constexpr std::string_view tool_tip_pause = "tool_tip_pause";
// The captions in the order of the tour's steps.
inline constexpr std::array<std::string_view, 6> captions = {tool_tip_loop, tool_tip_play, tool_tip_previous,
                                                              tool_tip_next, tool_tip_stop, tool_tip_pause};
}  // namespace kind

// The pointer's step, 1 to 7.
struct Step {
    int pointer_position = 1;
};

// Starts the tour at its first step when it is still due (tool_tip); run as
// a hadith comes to be shown.
void start_if_due(scene::Scene& scene, const core::AppState& state);
// Takes the pointer and every caption away; tool_tip stays, so the tour
// starts again from its first step with the next hadith shown.
void cut_short(scene::Scene& scene);

void register_tour(scene::BehaviourRegistry& registry, core::Services& services);

}  // namespace tour
