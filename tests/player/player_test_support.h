// A shown hadith with the tour done, and short ways to press the player's controls.
#pragma once

#include <string>
#include <vector>

#include "scene/scene.h"
#include "support/app_harness.h"

namespace player_test {

inline std::string settings(int loop) {
    return "[settings]\nloop = " + std::to_string(loop) + "\ntool_tip = 0\n";
}

// The reader with hadith N opened from the list, its swipe controller present.
class Shown {
public:
    explicit Shown(int hadith, int loop = 0) : h(settings(loop)) { h.open_from_list(hadith); }

    // Press and release on the middle of the kind (the controls act on the press).
    void tap(const std::string& kind) { h.tap(kind); }
    bool active(const std::string& kind) { return h.scene().exists(kind); }
    // Which of the bar's player controls are active, as a string such as "play stop loop_faded".
    std::string bar() {
        std::string out;
        const char* kinds[][2] = {{"btn_play_all", "play"},       {"pause", "pause"},
                                  {"stop", "stop"},               {"btn_play_previous", "previous"},
                                  {"btn_play_next", "next"},      {"btn_loop", "loop"},
                                  {"btn_loop_faded", "loop_faded"}};
        for (auto& k : kinds) {
            if (active(k[0])) out += (out.empty() ? "" : " ") + std::string(k[1]);
        }
        return out;
    }
    std::vector<std::string> overlays() {
        std::vector<std::string> out;
        for (const scene::Element* e : h.scene().elements()) {
            if (e->active() && e->kind().rfind("highlight", 0) == 0 && e->kind() != "highlight")
                out.push_back(e->kind());
        }
        return out;
    }

    testing_support::AppHarness h;
};

constexpr const char* idle_loop_off = "play previous next loop_faded";
constexpr const char* idle_loop_on = "play previous next loop";
constexpr const char* sounding = "pause stop previous next";
constexpr const char* paused = "play stop previous next";

}  // namespace player_test
