// The reader's control bar: the kinds it is made of and the moves that
// several handlers make on it (favourite control out of sight, loop pair).
#pragma once

#include <array>

#include "core/app_state.h"
#include "scene/scene.h"

namespace reader {

// The favourite control leaves the screen by this many px downwards.
constexpr double favourite_offset = 500;

constexpr std::array<const char*, 5> player_controls = {"btn_play_all", "btn_play_previous", "btn_play_next",
                                                        "stop", "pause"};
// Greyed placeholders, each standing beneath its player control.
constexpr std::array<const char*, 5> placeholders = {"btn_play_faded", "btn_play_previous_faded",
                                                     "btn_play_next_faded", "stop_faded", "pause_faded"};
constexpr std::array<const char*, 2> favourite_forms = {"btn_favourite", "btn_favourite_1"};
constexpr std::array<const char*, 3> translation_forms = {"eng_trans_decoy", "eng_trans", "arabic_trans"};

// Moves the favourite control by dy, whichever form it has; a form is moved
// only when exactly one element of it exists.
void move_favourite_control(scene::Scene& scene, double dy);

// Creates btn_loop and btn_loop_faded one play-control width left of
// btn_play_all and makes the one that does not match `loop` inactive.
void create_loop_pair(scene::Scene& scene, const core::AppState& state);

// Configurations of the bar, switched by kind.
// List mode as the screen first opens: no player control, no placeholder, no
// translation control, the favourite control out of sight; of the bar only
// btn_menu can be touched.
void set_list_first_opening(scene::Scene& scene);
// Idle as a hadith opens from the list: play, previous, next, the list
// control and the translation control on, the favourite control back in
// place, a new loop pair, stop and pause off, every placeholder visible.
void set_idle_from_list(scene::Scene& scene, const core::AppState& state);

// Gives every kind of the reader screen its drawing layer.
void assign_reader_layers(scene::BehaviourRegistry& registry);

}  // namespace reader
