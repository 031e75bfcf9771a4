// The one record of named variables that every screen and element shares.
#pragma once

#include <array>
#include <tuple>

#include "content/catalogue.h"

namespace core {

struct AppState {
    // The hadith shown, 0 for none.
    int hadith = 0;
    // N x 100 before the first segment of hadith N, else the segment id last stepped to.
    int playing = 0;
    // (S + 1) x frame rate of the shown hadith.
    int hadith_length = 0;
    // Frames left of the full recitation; see the player's end countdown.
    int timer = 0;
    bool paused = false;
    bool audio_playing = false;
    bool loop = false;
    // The first-use tour is still due.
    bool tool_tip = true;
    // fav[N] is the flag of hadith N; fav[0] is unused.
    std::array<bool, content::hadith_count + 1> fav{};
    bool favourite_selected = false;
    int selected_btn = 0;
    int selected_btn_temp = 0;
    int btn_pressed = 0;
    bool just_swiped = false;

    bool& favourite(int hadith) { return fav[static_cast<std::size_t>(hadith)]; }
    bool favourite(int hadith) const { return fav[static_cast<std::size_t>(hadith)]; }

    // Every variable, for telling whether a frame changed any; a new
    // variable is added here too.
    auto variables() const {
        return std::tie(hadith, playing, hadith_length, timer, paused, audio_playing, loop, tool_tip, fav,
                        favourite_selected, selected_btn, selected_btn_temp, btn_pressed, just_swiped);
    }
    bool operator==(const AppState& o) const { return variables() == o.variables(); }
    bool operator!=(const AppState& o) const { return !(*this == o); }

    // The menu-entry reset, without the settings load that follows it.
    void reset_for_menu() {
        btn_pressed = 0;
        selected_btn = 0;
        hadith = 0;
        selected_btn_temp = 0;
        just_swiped = false;
        favourite_selected = false;
        hadith_length = 0;
        timer = 0;
    }

    // Run on every entry to the reader screen.
    void reset_for_reader() {
        paused = false;
        audio_playing = false;
        playing = 0;
    }
};

}  // namespace core
