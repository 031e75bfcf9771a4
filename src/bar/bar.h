// The reader's control bar as one model: the configurations it can be in,
// one table saying which control is active, visible and where in each, and
// the one operation that puts the bar into a configuration.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "bar/kinds.h"
#include "core/app_state.h"
#include "scene/behaviour.h"
#include "scene/scene.h"

namespace bar {

enum class Mode {
    // List mode as the reader opens: no player control, no placeholder.
    list_first_opening,
    // List mode after a hadith: the previous and next placeholders show.
    list_after_hadith,
    idle,
    sounding,
    paused,
    // The English page is shown.
    english,
    // As the layout places it: the two frames of a favourite's hand-over.
    as_laid_out,
};

// The player controls and the placeholder beneath each, in table order.
struct PlayerControl {
    std::string_view control;
    std::string_view placeholder;
};
inline constexpr std::array<PlayerControl, 5> player_controls = {{
    {kind::btn_play_all, kind::btn_play_faded},
    {kind::pause, kind::pause_faded},
    {kind::stop, kind::stop_faded},
    {kind::btn_play_previous, kind::btn_play_previous_faded},
    {kind::btn_play_next, kind::btn_play_next_faded},
}};

enum class LoopPair {
    absent,
    // The one that matches `loop` active, the other inactive.
    matching,
    // Both inactive.
    off,
};

enum class Translation {
    inactive,
    // eng_trans, or eng_trans_decoy while the tour is due, active.
    offers_english,
    // arabic_trans active.
    offers_arabic,
};

struct Configuration {
    Mode mode;
    const char* name;
    std::array<bool, player_controls.size()> active;
    std::array<bool, player_controls.size()> placeholder_visible;
    LoopPair loop;
    // False: moved favourite_drop px down, out of sight.
    bool favourite_in_place;
    // Which face is shown is the forms' business (a face changes in place);
    // the table says which one a configuration has.
    Translation translation;
    bool list_control_active;
};

const std::vector<Configuration>& configurations();
const Configuration& configuration(Mode mode);

// Puts the bar into the configuration: every player control and placeholder,
// the loop pair (made when missing, removed when the configuration has none),
// the favourite control's place, the translation control's and the list
// control's activity. The translation control's form is not changed here.
void apply(scene::Scene& scene, Mode mode, const core::AppState& state);

// The translation control offers the English page: arabic_trans turns into eng_trans.
void offer_english(scene::Scene& scene);
// The tour is done or off: the decoy turns into the real translation control.
void use_real_translation_control(scene::Scene& scene);

// Defines the bar's kinds with their drawing layers.
void define_kinds(scene::BehaviourRegistry& registry);

}  // namespace bar
