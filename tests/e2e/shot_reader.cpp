// Reads the shot JSON that the app writes.
#include "e2e/shot_reader.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace e2e {

namespace {

using Json = nlohmann::ordered_json;

// Null stands for both a missing key and a `j` that is no object, so lookups can be chained
// without checks. The result points into `j` and lives no longer than it does.
const Json* member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// These four take the pointer from `member` as it comes: null or a value of another type gives 0,
// false or an empty string, so an absent field reads the same as a real zero.
double number(const Json* j) { return j && j->is_number() ? j->get<double>() : 0; }
// A number written with a fraction, such as 3.0, is not an integer to the library and gives 0.
int whole(const Json* j) { return j && j->is_number_integer() ? j->get<int>() : 0; }
bool boolean(const Json* j) { return j && j->is_boolean() && j->get<bool>(); }
std::string text(const Json* j) { return j && j->is_string() ? j->get<std::string>() : std::string(); }

}  // namespace

// An absent name gives -1000000 rather than 0, which a state value may really hold.
int Shot::value(const std::string& name) const {
    const auto it = state.find(name);
    return it == state.end() ? -1000000 : it->second;
}

// Inactive elements count here, unlike in `active`, `count` and `with_prefix`. The pointer goes
// into `elements`, so it must not outlive the shot or a change to that vector.
const ShotElement* Shot::first(const std::string& kind) const {
    for (const ShotElement& e : elements) {
        if (e.kind == kind) return &e;
    }
    return nullptr;
}

const ShotElement* Shot::active(const std::string& kind) const {
    for (const ShotElement& e : elements) {
        if (e.active && e.kind == kind) return &e;
    }
    return nullptr;
}

int Shot::count(const std::string& kind) const {
    int n = 0;
    for (const ShotElement& e : elements) n += e.active && e.kind == kind;
    return n;
}

std::vector<const ShotElement*> Shot::with_prefix(const std::string& prefix) const {
    std::vector<const ShotElement*> out;
    for (const ShotElement& e : elements) {
        // `rfind` from position 0 can match only at the start: "item" finds "item_2" but not
        // "big_item".
        if (e.active && e.kind.rfind(prefix, 0) == 0) out.push_back(&e);
    }
    return out;
}

Shot parse_shot(const std::string& body, std::string& error) {
    Shot shot;
    // With exceptions turned off, bad input comes back as a discarded value, tested below.
    const Json doc = Json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "not JSON";
        return shot;
    }
    shot.screen = text(member(doc, "screen"));
    shot.frame = whole(member(doc, "frame"));
    if (const Json* state = member(doc, "state"); state && state->is_object()) {
        for (const auto& [name, value] : state->items()) {
            // Values that aren't integers are left out, so `value` reports them as absent.
            if (value.is_number_integer()) shot.state[name] = value.get<int>();
        }
    }
    if (const Json* elements = member(doc, "elements"); elements && elements->is_array()) {
        for (const Json& e : *elements) {
            ShotElement el;
            el.kind = text(member(e, "kind"));
            el.x = number(member(e, "x"));
            el.y = number(member(e, "y"));
            el.width = whole(member(e, "width"));
            el.height = whole(member(e, "height"));
            el.active = boolean(member(e, "active"));
            el.visible = boolean(member(e, "visible"));
            el.opacity = number(member(e, "opacity"));
            shot.elements.push_back(el);
        }
    }
    if (const Json* sound = member(doc, "sound")) {
        shot.sound_playing = boolean(member(*sound, "playing"));
        shot.sound_id = whole(member(*sound, "sound_id"));
        shot.sound_looping = boolean(member(*sound, "looping"));
        shot.sound_paused = boolean(member(*sound, "paused"));
    }
    if (const Json* system = member(doc, "system")) {
        shot.kept_awake = boolean(member(*system, "kept_awake"));
        if (const Json* urls = member(*system, "opened_urls"); urls && urls->is_array()) {
            for (const Json& u : *urls) shot.opened_urls.push_back(text(&u));
        }
    }
    // The screen name alone decides whether the shot counts as read; the other fields stay filled
    // either way.
    shot.read = !shot.screen.empty();
    if (!shot.read) error = "no screen";
    return shot;
}

Shot read_shot(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "no shot " + path;
        return {};
    }
    std::stringstream s;
    s << in.rdbuf();
    Shot shot = parse_shot(s.str(), error);
    // Adds the path to the reason `parse_shot` gave, as in "no screen in a.json".
    if (!shot.read) error += " in " + path;
    return shot;
}

}  // namespace e2e
