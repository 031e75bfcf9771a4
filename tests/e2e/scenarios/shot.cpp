// Reads the shot JSON that the app writes, with a small JSON reader of its own.
#include "e2e/scenarios/shot.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/sdl/sdl_picture.h"

namespace scenarios {

namespace {

struct Json {
    enum class Type { null, boolean, number, string, array, object } type = Type::null;
    bool b = false;
    double n = 0;
    std::string s;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;

    const Json* get(const std::string& key) const {
        for (const auto& f : fields) {
            if (f.first == key) return &f.second;
        }
        return nullptr;
    }
};

// Enough JSON for the shot files: no \u escapes beyond the ones the app writes.
class Reader {
public:
    explicit Reader(const std::string& text) : t_(text) {}

    bool document(Json& out) {
        if (!value(out, 0)) return false;
        space();
        return i_ == t_.size();
    }

private:
    void space() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }

    bool word(const char* w) {
        const std::string s(w);
        if (t_.compare(i_, s.size(), s) != 0) return false;
        i_ += s.size();
        return true;
    }

    bool string(std::string& out) {
        if (i_ >= t_.size() || t_[i_] != '"') return false;
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') {
            char c = t_[i_++];
            if (c == '\\') {
                if (i_ >= t_.size()) return false;
                const char e = t_[i_++];
                if (e == 'u') {
                    if (i_ + 4 > t_.size()) return false;
                    c = static_cast<char>(std::strtol(t_.substr(i_, 4).c_str(), nullptr, 16));
                    i_ += 4;
                } else if (e == 'n') {
                    c = '\n';
                } else {
                    c = e;
                }
            }
            out += c;
        }
        if (i_ >= t_.size()) return false;
        ++i_;
        return true;
    }

    bool value(Json& out, int depth) {
        if (depth > 16) return false;
        space();
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '{') {
            out.type = Json::Type::object;
            ++i_;
            space();
            if (i_ < t_.size() && t_[i_] == '}') return ++i_, true;
            for (;;) {
                space();
                std::string key;
                if (!string(key)) return false;
                space();
                if (i_ >= t_.size() || t_[i_++] != ':') return false;
                Json v;
                if (!value(v, depth + 1)) return false;
                out.fields.emplace_back(std::move(key), std::move(v));
                space();
                if (i_ < t_.size() && t_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return i_ < t_.size() && t_[i_++] == '}';
            }
        }
        if (c == '[') {
            out.type = Json::Type::array;
            ++i_;
            space();
            if (i_ < t_.size() && t_[i_] == ']') return ++i_, true;
            for (;;) {
                Json v;
                if (!value(v, depth + 1)) return false;
                out.items.push_back(std::move(v));
                space();
                if (i_ < t_.size() && t_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return i_ < t_.size() && t_[i_++] == ']';
            }
        }
        if (c == '"') {
            out.type = Json::Type::string;
            return string(out.s);
        }
        if (word("true")) {
            out.type = Json::Type::boolean;
            out.b = true;
            return true;
        }
        if (word("false")) {
            out.type = Json::Type::boolean;
            return true;
        }
        if (word("null")) return true;
        const char* begin = t_.c_str() + i_;
        char* end = nullptr;
        out.n = std::strtod(begin, &end);
        if (end == begin) return false;
        out.type = Json::Type::number;
        i_ += static_cast<std::size_t>(end - begin);
        return true;
    }

    const std::string& t_;
    std::size_t i_ = 0;
};

double number(const Json* j) { return j && j->type == Json::Type::number ? j->n : 0; }
bool boolean(const Json* j) { return j && j->type == Json::Type::boolean && j->b; }
std::string text(const Json* j) { return j && j->type == Json::Type::string ? j->s : std::string(); }

}  // namespace

int Shot::value(const std::string& name) const {
    const auto it = state.find(name);
    return it == state.end() ? -1000000 : it->second;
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
        if (e.active && e.kind.rfind(prefix, 0) == 0) out.push_back(&e);
    }
    return out;
}

Shot read_shot(const std::string& path, std::string& error) {
    Shot shot;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "no shot " + path;
        return shot;
    }
    std::stringstream s;
    s << in.rdbuf();
    const std::string body = s.str();
    Json doc;
    if (!Reader(body).document(doc) || doc.type != Json::Type::object) {
        error = "not JSON: " + path;
        return shot;
    }
    shot.screen = text(doc.get("screen"));
    shot.frame = static_cast<int>(number(doc.get("frame")));
    if (const Json* state = doc.get("state")) {
        for (const auto& f : state->fields) shot.state[f.first] = static_cast<int>(number(&f.second));
    }
    if (const Json* elements = doc.get("elements")) {
        for (const Json& e : elements->items) {
            ShotElement el;
            el.kind = text(e.get("kind"));
            el.x = number(e.get("x"));
            el.y = number(e.get("y"));
            el.width = static_cast<int>(number(e.get("width")));
            el.height = static_cast<int>(number(e.get("height")));
            el.active = boolean(e.get("active"));
            el.visible = boolean(e.get("visible"));
            el.opacity = number(e.get("opacity"));
            shot.elements.push_back(el);
        }
    }
    if (const Json* sound = doc.get("sound")) {
        shot.sound_playing = boolean(sound->get("playing"));
        shot.sound_id = static_cast<int>(number(sound->get("sound_id")));
        shot.sound_looping = boolean(sound->get("looping"));
        shot.sound_paused = boolean(sound->get("paused"));
    }
    if (const Json* system = doc.get("system")) {
        shot.kept_awake = boolean(system->get("kept_awake"));
        if (const Json* urls = system->get("opened_urls")) {
            for (const Json& u : urls->items) shot.opened_urls.push_back(text(&u));
        }
    }
    shot.read = !shot.screen.empty();
    if (!shot.read) error = "no screen in " + path;
    return shot;
}

PictureSummary summarise_picture(const std::string& path) {
    PictureSummary out;
    platform::sdl::Picture p;
    if (!platform::sdl::load_picture(path, p) || p.width <= 0 || p.height <= 0) return out;
    out.read = true;
    out.width = p.width;
    out.height = p.height;
    std::unordered_map<std::uint32_t, int> seen;
    int samples = 0;
    for (int y = 1; y < p.height; y += 5) {
        for (int x = 1; x < p.width; x += 5) {
            const platform::Color c = p.at(x, y);
            ++seen[(static_cast<std::uint32_t>(c.r) << 16) | (c.g << 8) | c.b];
            ++samples;
        }
    }
    int most = 0;
    for (const auto& kv : seen) most = std::max(most, kv.second);
    out.colours = static_cast<int>(std::min<std::size_t>(seen.size(), 4096));
    out.varied = samples ? 1.0 - static_cast<double>(most) / samples : 0;
    return out;
}

}  // namespace scenarios
