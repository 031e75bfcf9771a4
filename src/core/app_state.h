// The one record of named variables that every screen and element shares.
#pragma once

#include <array>

#include "content/catalogue.h"

namespace core {

struct AppState {
    int hadith = 0;
    int playing = 0;
    int hadith_length = 0;
    int timer = 0;
    int paused = 0;
    int audio_playing = 0;
    int loop = 0;
    int tool_tip = 1;
    // fav[N] is the flag of hadith N; fav[0] is unused.
    std::array<int, content::hadith_count + 1> fav{};
    int favourite_selected = 0;
    int selected_btn = 0;
    int selected_btn_temp = 0;
    int btn_pressed = 0;
    int just_swiped = 0;

    int& favourite(int hadith) { return fav[static_cast<std::size_t>(hadith)]; }
    int favourite(int hadith) const { return fav[static_cast<std::size_t>(hadith)]; }

    // The menu-entry reset, without the settings load that follows it.
    void reset_for_menu() {
        btn_pressed = 0;
        selected_btn = 0;
        hadith = 0;
        selected_btn_temp = 0;
        just_swiped = 0;
        favourite_selected = 0;
        hadith_length = 0;
        timer = 0;
    }

    // Run on every entry to the reader screen.
    void reset_for_reader() {
        paused = 0;
        audio_playing = 0;
        playing = 0;
    }
};

}  // namespace core
