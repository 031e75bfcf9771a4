// The element kinds of the reader's control bar: the player controls and
// their greyed placeholders, the loop pair, the favourite and translation
// controls with their forms, the list control and the bottom bar itself.
#pragma once

#include <array>
#include <string_view>

namespace bar::kind {

inline constexpr std::string_view base = "base";
inline constexpr std::string_view btn_play_all = "btn_play_all";
inline constexpr std::string_view pause = "pause";
inline constexpr std::string_view stop = "stop";
inline constexpr std::string_view btn_play_previous = "btn_play_previous";
inline constexpr std::string_view btn_play_next = "btn_play_next";
inline constexpr std::string_view btn_play_faded = "btn_play_faded";
inline constexpr std::string_view pause_faded = "pause_faded";
inline constexpr std::string_view stop_faded = "stop_faded";
inline constexpr std::string_view btn_play_previous_faded = "btn_play_previous_faded";
inline constexpr std::string_view btn_play_next_faded = "btn_play_next_faded";
// The loop pair: btn_loop while loop is on, btn_loop_faded while it is off.
inline constexpr std::string_view btn_loop = "btn_loop";
inline constexpr std::string_view btn_loop_faded = "btn_loop_faded";
// The favourite control's forms: not a favourite, a favourite.
inline constexpr std::string_view btn_favourite = "btn_favourite";
inline constexpr std::string_view btn_favourite_1 = "btn_favourite_1";
// The translation control's forms: offers the English page, offers the
// Arabic page again, the inert stand-in while the tour is due.
inline constexpr std::string_view eng_trans = "eng_trans";
inline constexpr std::string_view arabic_trans = "arabic_trans";
inline constexpr std::string_view eng_trans_decoy = "eng_trans_decoy";
inline constexpr std::string_view hadith_selection = "hadith_selection";

inline constexpr std::array<std::string_view, 2> favourite_forms = {btn_favourite, btn_favourite_1};
inline constexpr std::array<std::string_view, 3> translation_forms = {eng_trans_decoy, eng_trans, arabic_trans};

}  // namespace bar::kind
