#include "app/script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/input.h"
#include "platform/keys.h"

namespace app {

namespace {

bool parse_coordinate(const std::string& word, double& out) {
    if (word.empty() || word.size() > 32) return false;
    char* end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size()) return false;
    // Also rejects NaN and infinities.
    if (!(v >= -100000 && v <= 100000)) return false;
    out = v;
    return true;
}

bool parse_frames(const std::string& word, int& out) {
    if (word.empty() || word.size() > 9) return false;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
    }
    const long v = std::strtol(word.c_str(), nullptr, 10);
    if (v > max_wait_frames) return false;
    out = static_cast<int>(v);
    return true;
}

std::string shown_number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

bool valid_kind(const std::string& kind) {
    if (kind.empty() || kind.size() > 64) return false;
    for (char c : kind) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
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

// Every variable of the app state in a shot, flags as 0 or 1.
std::vector<std::pair<const char*, int>> state_values(const core::AppState& s) {
    return {{"hadith", s.hadith},
            {"playing", s.playing},
            {"hadith_length", s.hadith_length},
            {"timer", s.timer},
            {"paused", s.paused},
            {"audio_playing", s.audio_playing},
            {"loop", s.loop},
            {"tool_tip", s.tool_tip},
            {"favourite_selected", s.favourite_selected},
            {"selected_btn", s.selected_btn},
            {"selected_btn_temp", s.selected_btn_temp},
            {"btn_pressed", s.btn_pressed},
            {"just_swiped", s.just_swiped}};
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string json_number(double v) {
    if (!std::isfinite(v)) return "null";
    std::ostringstream s;
    s.precision(10);
    s << v;
    return s.str();
}

const char* json_bool(bool b) { return b ? "true" : "false"; }

}  // namespace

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
            if (!valid_kind(c.kind)) {
                error = "'" + shown_word(words[1]) + "' is not an element kind";
                return LineResult::bad;
            }
        } else if (words.size() != 3 || !parse_coordinate(words[1], c.x) || !parse_coordinate(words[2], c.y)) {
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
        if (words.size() != 2 || !parse_coordinate(words[1], c.notches) || std::abs(c.notches) > max_wheel_notches) {
            error = "wheel takes a number of notches from -" + shown_number(max_wheel_notches) + " to " +
                    shown_number(max_wheel_notches);
            return LineResult::bad;
        }
    } else if (verb == "wait") {
        c.type = ScriptCommand::Type::wait;
        if (words.size() != 2 || !parse_frames(words[1], c.frames)) {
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

std::string shot_json(App& app, const SoundNow& sound, const SystemNow& system) {
    scene::Scene& scene = app.scene();
    const core::AppState& s = app.state();
    std::ostringstream j;
    j << "{\n  \"screen\": " << json_string(scene.screen()) << ",\n";
    j << "  \"frame\": " << scene.frame_count() << ",\n";
    j << "  \"state\": {";
    bool first_value = true;
    for (const auto& [name, value] : state_values(s)) {
        j << (first_value ? "" : ", ") << '"' << name << "\": " << value;
        first_value = false;
    }
    for (int n = 1; n <= content::hadith_count; ++n)
        j << ", \"" << content::favourite_key(n) << "\": " << (s.favourite(n) ? 1 : 0);
    j << "},\n  \"elements\": [";
    bool first = true;
    for (const scene::Element* e : scene.elements()) {
        j << (first ? "\n" : ",\n") << "    {\"kind\": " << json_string(e->kind()) << ", \"x\": " << json_number(e->x)
          << ", \"y\": " << json_number(e->y) << ", \"width\": " << e->width << ", \"height\": " << e->height
          << ", \"active\": " << json_bool(e->active()) << ", \"visible\": " << json_bool(e->visible)
          << ", \"opacity\": " << json_number(e->opacity) << "}";
        first = false;
    }
    j << (first ? "" : "\n  ") << "],\n";
    j << "  \"sound\": {\"playing\": " << json_bool(sound.playing) << ", \"sound_id\": " << sound.sound_id
      << ", \"looping\": " << json_bool(sound.looping) << ", \"paused\": " << json_bool(sound.paused) << "},\n";
    j << "  \"system\": {\"kept_awake\": " << json_bool(system.kept_awake) << ", \"opened_urls\": [";
    for (std::size_t i = 0; i < system.opened_urls.size(); ++i) j << (i ? ", " : "") << json_string(system.opened_urls[i]);
    j << "]}\n}\n";
    return j.str();
}

bool run_script(const Script& script, ScriptHost& host, std::string& error) {
    using Type = platform::InputEvent::Type;
    App& app = host.app();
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
        do {
            host.frame();
        } while (!app.desktop_idle() && !app.quit_requested() && ++frames < max_gesture_frames);
    };
    for (const ScriptCommand& c : script.commands) {
        if (app.quit_requested()) return true;
        double x = c.x, y = c.y;
        if (!c.kind.empty()) {
            const scene::Element* e = app.scene().find(c.kind);
            if (!e) return fail(c, "no active element '" + c.kind + "' on screen '" + app.scene().screen() + "'");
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
            if (!app.quit_requested()) input(Type::release, x, y);
            break;
        case ScriptCommand::Type::back:
            input(Type::back, 0, 0);
            break;
        case ScriptCommand::Type::key:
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
            for (int i = 0; i < c.frames && !app.quit_requested(); ++i) host.frame();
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
    return true;
}

}  // namespace app
