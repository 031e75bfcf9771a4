// Scripted runs: the script file's commands, their reader, and the runner that
// plays them into the app frame by frame. Nothing here knows SDL.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "platform/input.h"

namespace app {

struct ScriptCommand {
    enum class Type { press, move, release, tap, back, key, wheel, wait, shot, quit };
    Type type = Type::wait;
    // The touch point, unless `kind` names an element whose middle is used.
    double x = 0;
    double y = 0;
    std::string kind;
    platform::Key key = platform::Key::back;  // key
    double notches = 0;                       // wheel
    int frames = 0;                           // wait
    std::string name;                         // shot
    int line = 0;                             // line number in the file, from 1
};

struct Script {
    std::vector<ScriptCommand> commands;
};

// The largest script file read, the longest wait and the most frames all the
// waits of a script may add up to, to keep runs bounded: frames are computed
// at several hundred a second, so ten minutes of frames (longer than any
// recitation) take seconds, and an hour of them about a minute or two.
constexpr std::size_t max_script_bytes = 1 << 20;
// A touch point lies at most this far from the screen's origin.
constexpr double max_script_coordinate = 100000;
constexpr int max_wait_frames = 36000;
constexpr long max_script_frames = 216000;
// The most notches one wheel command turns, either way.
constexpr double max_wheel_notches = 100;
// A key or wheel command runs frames until the app has carried out its
// gesture; no gesture takes this long, it only bounds the wait.
constexpr int max_gesture_frames = 600;

// A word of input as it may be shown in a message: at most 32 characters,
// each byte outside printable ASCII as '?', so that a huge or binary word
// neither floods the terminal nor reaches it as control codes.
std::string shown_word(const std::string& word);

enum class LineResult { command, empty, bad };

// Reads one line: a command, a blank or comment line, or a bad line with the
// reason in `error`.
LineResult parse_script_line(const std::string& line, ScriptCommand& out, std::string& error);

// Reads a whole script. On the first bad line it returns false with
// "line N: reason" in `error`; a script whose waits add up to more than
// max_script_frames is refused as a whole.
bool parse_script(const std::string& text, Script& out, std::string& error);

// What the sound output says it is playing, for a shot.
struct SoundNow {
    bool playing = false;
    int sound_id = 0;
    bool looping = false;
    bool paused = false;
};

// What the app asked of the system so far, for a shot.
struct SystemNow {
    bool kept_awake = false;
    std::vector<std::string> opened_urls;
};

// The screen, every app-state variable, every element in creation order, the
// sound now playing and what the system was asked, as JSON.
std::string shot_json(App& app, const SoundNow& sound, const SystemNow& system = {});

// What the runner needs from the platform it runs on.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual App& app() = 0;
    // Runs one frame of the app, without waiting for the frame's time.
    virtual void frame() = 0;
    // Runs `n` frames, or as many as the app lets run before it quits; a
    // host may count those of a still app instead of running them.
    virtual void frames(int n) {
        for (int i = 0; i < n && !app().quit_requested(); ++i) frame();
    }
    // Writes NAME.png and NAME.json of the logical screen as it is now.
    virtual bool shot(const std::string& name, std::string& error) = 0;
    // Turns the window's full screen on or off; a run without a window cannot.
    virtual bool toggle_full_screen(std::string& error) {
        error = "this run has no window to make full screen";
        return false;
    }
};

// Plays the script until its end, a `quit`, or the app ending itself. Returns
// false with "line N: reason" in `error` when a command cannot be carried out.
// When the app ended itself before the script's end (the window closed, a
// signal), `stopped_at` is the line of the command it ended in; else 0.
bool run_script(const Script& script, ScriptHost& host, std::string& error, int* stopped_at = nullptr);

}  // namespace app
