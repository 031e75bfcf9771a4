/*
 * Reads scripts of input commands, plays them against the app and describes the app's state as
 * JSON. parse_script hands each line to parse_script_line, which gives a command, nothing or an
 * error. run_script then takes the commands in order and turns them into queued input, frames or
 * calls on the host; it looks up element kinds at that moment, since the scene changes as the
 * script plays. shot_json gathers the app, its scene, the sound and the system at one instant, and
 * a compile-time check ties its list of variables to the fields of the app state.
 */
#include "app/script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/number.h"
#include "content/content_pack.h"
#include "platform/input.h"
#include "platform/keys.h"

namespace app {

namespace {

std::string shown_number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// Shot names become file names inside the shots folder: no separators, no dots.
bool valid_shot_name(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

struct Verb {
    const char* word;
    ScriptCommand::Type type;
};

constexpr Verb point_verbs[] = {{"press", ScriptCommand::Type::press},
                                {"move", ScriptCommand::Type::move},
                                {"release", ScriptCommand::Type::release},
                                {"tap", ScriptCommand::Type::tap}};

using Json = nlohmann::ordered_json;

struct StateEntry {
    const char* name;
    int value;
};

// Every app-state variable but the favourites, by its field's name, as shots
// record it; a new variable is one line here. Flags are written 0 or 1.
#define HADITH_SHOT_STATE(field) StateEntry{#field, static_cast<int>(s.field)}
// The order here is the order of the keys in a shot, since ordered_json keeps the order of
// insertion.
auto state_entries(const core::AppState& s) {
    return std::array{
        HADITH_SHOT_STATE(hadith),
        HADITH_SHOT_STATE(playing),
        HADITH_SHOT_STATE(hadith_length),
        HADITH_SHOT_STATE(timer),
        HADITH_SHOT_STATE(paused),
        HADITH_SHOT_STATE(audio_playing),
        HADITH_SHOT_STATE(loop),
        HADITH_SHOT_STATE(tool_tip),
        HADITH_SHOT_STATE(favourite_selected),
        HADITH_SHOT_STATE(selected_btn),
        HADITH_SHOT_STATE(selected_btn_temp),
        HADITH_SHOT_STATE(btn_pressed),
        HADITH_SHOT_STATE(just_swiped),
    };
}
#undef HADITH_SHOT_STATE

// The number of fields of an aggregate: the most initialisers it takes in braces.
struct AnyField {
    // Takes the place of an initialiser of whatever type a field has. The conversion needs no
    // body, as it is used in unevaluated expressions alone.
    template <typename T>
    operator T() const;
};

// Chosen when T{...} compiles with these initialisers, as the argument 0 matches int better than
// the ellipsis. When it does not compile, the return type cannot be formed, which drops this
// overload and leaves the one below.
template <typename T, typename... A>
constexpr auto takes_initialisers(int) -> decltype(T{std::declval<A>()...}, true) {
    return true;
}
template <typename T, typename... A>
constexpr bool takes_initialisers(...) {
    return false;
}

// Adds one AnyField at a time until the braces refuse it: a struct of three ints takes one, two
// and three, refuses four, and gives 3.
template <typename T, typename... A>
constexpr std::size_t field_count() {
    if constexpr (takes_initialisers<T, A..., AnyField>(0)) {
        return field_count<T, A..., AnyField>();
    } else {
        return sizeof...(A);
    }
}

// Every variable of the app state is in a shot: the list above and the
// favourites.
static_assert(field_count<core::AppState>() ==
                  std::tuple_size_v<decltype(state_entries(std::declval<const core::AppState&>()))> + 1,
              "the app state has a variable that shots do not record");

// A place or opacity as shots have always written it: rounded to 10
// significant digits, a whole value as a whole number, and null when it is
// no number at all.
Json shot_number(double v) {
    if (!std::isfinite(v)) return nullptr;
    char text[32];
    double rounded = v;
#ifdef __cpp_lib_to_chars
    // Rounds by way of text: 0.1 + 0.2, held as 0.30000000000000004, is written as 0.3 and read
    // back as the double nearest to that.
    const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 10);
    std::from_chars(text, written.ptr, rounded);
#else
    // The same digits, where the standard library has no floating-point
    // to_chars: %g is the general format, in the "C" locale programs start in.
    const int length = std::snprintf(text, sizeof text, "%.10g", v);
    if (length > 0 && static_cast<std::size_t>(length) < sizeof text) base::read_decimal(text, rounded);
#endif
    // Below 1e15 a whole double converts to int64_t exactly, so 12.0 is written 12, and the cast
    // also turns -0.0 into 0. Larger values stay doubles.
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) return static_cast<std::int64_t>(rounded);
    return rounded;
}

}  // namespace

// Makes a word from the command line or a script fit for a message: each byte outside printable
// ASCII becomes '?', and whatever follows the first 32 bytes is replaced by "...".
std::string shown_word(const std::string& word) {
    constexpr std::size_t max_shown = 32;
    std::string out;
    for (std::size_t i = 0; i < word.size() && i < max_shown; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    if (word.size() > max_shown) out += "...";
    return out;
}

// Sets out only for a command and error only for a bad line; an empty line leaves both as they
// were. '#' starts a comment anywhere in the line, so "tap 100 200 # play" gives the words tap,
// 100 and 200.
LineResult parse_script_line(const std::string& raw, ScriptCommand& out, std::string& error) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return LineResult::empty;

    ScriptCommand c;
    const std::string& verb = words[0];
    for (const Verb& v : point_verbs) {
        if (verb != v.word) continue;
        c.type = v.type;
        if (words.size() == 2 && words[1].size() > 1 && words[1][0] == '@') {
            c.kind = words[1].substr(1);
            if (!content::valid_kind_name(c.kind)) {
                error = "'" + shown_word(words[1]) + "' is not an element kind";
                return LineResult::bad;
            }
        } else if (words.size() != 3 ||
                   !base::parse_number(words[1], -max_script_coordinate, max_script_coordinate, c.x) ||
                   !base::parse_number(words[2], -max_script_coordinate, max_script_coordinate, c.y)) {
            error = shown_word(verb) + " takes X Y or @kind";
            return LineResult::bad;
        }
        out = c;
        return LineResult::command;
    }
    if (verb == "back" || verb == "quit") {
        if (words.size() != 1) {
            error = shown_word(verb) + " takes nothing";
            return LineResult::bad;
        }
        c.type = verb == "back" ? ScriptCommand::Type::back : ScriptCommand::Type::quit;
    } else if (verb == "key") {
        c.type = ScriptCommand::Type::key;
        // A wrong number of words is treated as an unknown key, so both give the message that
        // lists the names.
        const platform::KeyName* key = words.size() == 2 ? platform::find_key(words[1]) : nullptr;
        if (!key) {
            std::string names;
            for (const platform::KeyName& k : platform::desktop_keys) names += (names.empty() ? "" : ", ") + std::string(k.name);
            error = "key takes one of " + names;
            return LineResult::bad;
        }
        c.key = key->key;
    } else if (verb == "wheel") {
        c.type = ScriptCommand::Type::wheel;
        if (words.size() != 2 || !base::parse_number(words[1], -max_wheel_notches, max_wheel_notches, c.notches)) {
            error = "wheel takes a number of notches from -" + shown_number(max_wheel_notches) + " to " +
                    shown_number(max_wheel_notches);
            return LineResult::bad;
        }
    } else if (verb == "wait") {
        c.type = ScriptCommand::Type::wait;
        if (words.size() != 2 || !base::parse_number(words[1], 0, max_wait_frames, c.frames)) {
            error = "wait takes a number of frames from 0 to " + std::to_string(max_wait_frames);
            return LineResult::bad;
        }
    } else if (verb == "shot") {
        c.type = ScriptCommand::Type::shot;
        if (words.size() != 2 || !valid_shot_name(words[1])) {
            error = "shot takes a name of letters, digits, '_' and '-'";
            return LineResult::bad;
        }
        c.name = words[1];
    } else {
        error = "unknown command '" + shown_word(verb) + "'";
        return LineResult::bad;
    }
    out = c;
    return LineResult::command;
}

// out is replaced only when the whole script passes, so on failure the caller's script is
// unchanged.
bool parse_script(const std::string& text, Script& out, std::string& error) {
    if (text.size() > max_script_bytes) {
        error = "script is larger than " + std::to_string(max_script_bytes) + " bytes";
        return false;
    }
    if (text.find('\0') != std::string::npos) {
        error = "script holds a NUL byte";
        return false;
    }
    Script script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    long frames = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches what a text editor shows.
        ++number;
        ScriptCommand c;
        std::string why;
        switch (parse_script_line(line, c, why)) {
        case LineResult::empty:
            break;
        case LineResult::bad:
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        case LineResult::command:
            c.line = number;
            // wait is the one verb that sets frames, so this sums the waits. The limit on a single
            // wait would not bound a script that holds many of them.
            frames += c.frames;
            script.commands.push_back(std::move(c));
            break;
        }
    }
    if (frames > max_script_frames) {
        error = "the script waits " + std::to_string(frames) + " frames in all, more than " +
                std::to_string(max_script_frames);
        return false;
    }
    out = std::move(script);
    return true;
}

// Describes the app at the moment of the call, without running a frame. Places and opacity go
// through shot_number, so that floating-point differences beyond the tenth digit do not make two
// shots differ.
std::string shot_json(App& app, const SoundNow& sound, const SystemNow& system) {
    scene::Scene& scene = app.scene();
    const core::AppState& s = app.state();
    Json state = Json::object();
    for (const StateEntry& e : state_entries(s)) state[e.name] = e.value;
    for (int n = 1; n <= content::hadith_count; ++n) state[content::favourite_key(n)] = static_cast<int>(s.favourite(n));
    Json elements = Json::array();
    for (const scene::Element* e : scene.elements()) {
        elements.push_back({{"kind", e->kind()},
                            {"x", shot_number(e->x)},
                            {"y", shot_number(e->y)},
                            {"width", e->width},
                            {"height", e->height},
                            {"active", e->active()},
                            {"visible", e->visible},
                            {"opacity", shot_number(e->opacity)}});
    }
    const Json shot = {
        {"screen", scene.screen()},
        {"frame", scene.frame_count()},
        {"state", std::move(state)},
        {"elements", std::move(elements)},
        {"sound",
         {{"playing", sound.playing}, {"sound_id", sound.sound_id}, {"looping", sound.looping}, {"paused", sound.paused}}},
        {"system", {{"kept_awake", system.kept_awake}, {"opened_urls", system.opened_urls}}},
    };
    // Text that is not UTF-8 is written with replacement characters rather than refused.
    return shot.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Returns false with the line and reason when a command fails, and true when the script runs out,
// reaches quit or the app ends itself. stopped_at tells the last case apart: it gets the line of
// the command during which the app quit, and stays 0 when the script ran out or reached its own
// quit.
bool run_script(const Script& script, ScriptHost& host, std::string& error, int* stopped_at) {
    using Type = platform::InputEvent::Type;
    App& app = host.app();
    if (stopped_at) *stopped_at = 0;
    int line = 0;  // of the command under way
    auto fail = [&](const ScriptCommand& c, const std::string& why) {
        error = "line " + std::to_string(c.line) + ": " + why;
        return false;
    };
    auto input = [&](Type type, double x, double y) {
        app.queue_input({type, x, y});
        host.frame();
    };
    // A key or the wheel: frames run until the app has carried out the
    // gesture it makes of them, as a finger would make it, one event a frame.
    auto desktop = [&](const platform::InputEvent& event) {
        app.queue_input(event);
        int frames = 0;
        // At least one frame runs and at most max_gesture_frames, as the count goes up after each
        // frame that leaves the gesture unfinished. Reaching the limit is no error: the script
        // goes on with its next command.
        do {
            host.frame();
        } while (!app.desktop_idle() && !app.quit_requested() && ++frames < max_gesture_frames);
    };
    for (const ScriptCommand& c : script.commands) {
        // line still holds the command before this one, during which the app asked to quit; it is
        // 0 when the app had quit before the first command.
        if (app.quit_requested()) {
            if (stopped_at) *stopped_at = line;
            return true;
        }
        line = c.line;
        double x = c.x, y = c.y;
        if (!c.kind.empty()) {
            // Looked up when the command runs, as earlier commands may have changed the screen. A
            // missing element ends the script with an error.
            const scene::Element* e = app.scene().find(c.kind);
            if (!e) return fail(c, "no active element '" + c.kind + "' on screen '" + app.scene().screen() + "'");
            // The centre, with halves kept by dividing by 2.0: an element at x = 100 and 51 wide
            // is touched at 125.5.
            x = e->x + e->width / 2.0;
            y = e->y + e->height / 2.0;
        }
        switch (c.type) {
        case ScriptCommand::Type::press:
            input(Type::press, x, y);
            break;
        case ScriptCommand::Type::move:
            input(Type::move, x, y);
            break;
        case ScriptCommand::Type::release:
            input(Type::release, x, y);
            break;
        case ScriptCommand::Type::tap:
            input(Type::press, x, y);
            // A tap takes two frames, both at the place found before the press, so an element that
            // moves on the press is still released where it was touched. A press that ends the app
            // gets no release.
            if (!app.quit_requested()) input(Type::release, x, y);
            break;
        case ScriptCommand::Type::back:
            input(Type::back, 0, 0);
            break;
        case ScriptCommand::Type::key:
            // Full screen is the host's to change, so this key does not go through the app's input
            // queue; one frame then runs with the new setting.
            if (c.key == platform::Key::full_screen) {
                std::string why;
                if (!host.toggle_full_screen(why)) return fail(c, why);
                host.frame();
            } else {
                desktop(platform::InputEvent::of_key(c.key));
            }
            break;
        case ScriptCommand::Type::wheel:
            desktop(platform::InputEvent::wheel(c.notches));
            break;
        case ScriptCommand::Type::wait:
            host.frames(c.frames);
            break;
        case ScriptCommand::Type::shot: {
            std::string why;
            if (!host.shot(c.name, why)) return fail(c, why);
            break;
        }
        case ScriptCommand::Type::quit:
            return true;
        }
    }
    // The app may have ended itself in the last command.
    if (stopped_at && app.quit_requested()) *stopped_at = line;
    return true;
}

}  // namespace app
