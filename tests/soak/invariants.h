// What must hold after every frame of the app, as a table of named checks,
// and the checker that runs them and keeps the little history some need
// (the settings file, the sound output, pages on the move).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <sys/types.h>
#include <vector>

#include "soak/soak_run.h"

namespace soak {

struct Failure {
    std::string invariant;
    std::string detail;
    long long frame = 0;  // frames since the run's start
};

class InvariantChecker;

struct Invariant {
    const char* name;
    const char* what;
    // Empty when the invariant holds, else what is wrong.
    std::string (InvariantChecker::*check)();
};

class InvariantChecker {
public:
    // Every invariant of the table.
    static const std::vector<Invariant>& table();
    static std::vector<std::string> all_names();

    // Checks only the named invariants; all of them when `only` is empty.
    explicit InvariantChecker(std::set<std::string> only = {});

    // Runs the checks on the app as the last frame left it; the first
    // invariant that fails, or nothing.
    std::optional<Failure> check(SoakRun& run);

    // A sound the checker keeps track of: what the output plays as heard by a user.
    struct Sound {
        int id = 0;
        bool looping = false;
        bool paused = false;
        long long sounded_frames = 0;
    };

private:
    struct FileId {
        ino_t inode = 0;
        long long mtime_ns = 0;
        long long size = -1;
        bool operator!=(const FileId& o) const {
            return inode != o.inode || mtime_ns != o.mtime_ns || size != o.size;
        }
    };

    void start_generation(SoakRun& run);
    void follow_sound(SoakRun& run);
    void index_elements();
    const std::vector<const scene::Element*>& all(const std::string& kind) const;
    int active_count(const std::string& kind) const;
    bool list_mode() const;
    bool pages_at_rest() const;
    bool english_shown() const;
    bool alive(const Sound& s) const;
    bool ended(const Sound& s) const;
    std::string bar_signature() const;

    std::string hadith_zero_off_reader();
    std::string shown_hadith_record();
    std::string one_segment_overlay();
    std::string overlay_is_playing_segment();
    std::string loop_pair();
    std::string favourite_control();
    std::string page_stays_on_screen();
    std::string one_page_of_the_shown_hadith();
    std::string translation_face_matches_page();
    std::string bar_configuration();
    std::string bar_matches_player_flags();
    std::string one_swipe_controller();
    std::string settings_match_file();
    std::string tool_tip_never_returns();
    std::string sound_matches_audio_playing();
    std::string silent_in_english();
    std::string still_frame_changes_nothing();

    // What a frame may change: the screen, the app state and every element.
    struct StillPicture {
        struct Look {
            std::string kind, image;
            double x = 0, y = 0, opacity = 0, speed = 0, direction = 0;
            int width = 0, height = 0, countdown_0 = 0, countdown_1 = 0;
            bool active = false, visible = false;
            auto fields() const {
                return std::tie(kind, image, x, y, opacity, speed, direction, width, height, countdown_0,
                                countdown_1, active, visible);
            }
            bool operator==(const Look& o) const { return fields() == o.fields(); }
        };
        std::string screen;
        core::AppState state;
        std::vector<Look> elements;
        bool taken = false;
        // What differs, or empty.
        std::string difference(const StillPicture& o) const;
    };
    void take_still_picture(StillPicture& into) const;

    std::vector<const Invariant*> enabled_;
    SoakRun* run_ = nullptr;
    int generation_ = 0;
    // The elements of the frame: those of the kinds the checks name, by kind,
    // and what the checks ask of all the others, found in one pass.
    std::vector<std::vector<const scene::Element*>> by_kind_;
    std::vector<const scene::Element*> elements_;
    std::vector<const scene::Element*> overlays_;
    std::vector<const scene::Element*> moving_first_parts_;
    // First parts of pages, Arabic and English, with their hadith.
    std::vector<std::pair<const scene::Element*, int>> first_parts_;
    bool list_shown_ = false;
    bool english_shown_ = false;
    // Sounds started since the app began, as the output holds them.
    std::vector<Sound> sounds_;
    std::string sound_fault_;
    // Frames each moving Arabic first part has spent wholly off the screen.
    std::map<std::uint64_t, int> off_screen_frames_;
    // Settings as last compared with the file, and the file as it was then.
    std::vector<int> last_settings_;
    FileId last_file_;
    int last_tool_tip_ = 1;
    // What the last frame left, when the app was still after it, and what
    // this one left; whether the frame being checked called the sound output.
    StillPicture after_still_, now_;
    bool sound_called_ = false;
    // Where the layout puts the favourite control.
    double favourite_x_ = 0, favourite_y_ = 0;
};

// Reads loop, tool_tip and fav1..fav42 from data.ini text with their
// defaults, as the app must see them: {loop, tool_tip, fav1, ..., fav42}.
std::vector<int> parse_settings(const std::string& text);

}  // namespace soak
