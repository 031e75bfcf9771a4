// Handlers registered per element kind. Several modules may add handlers to the
// same kind and event; they run in the order they were added.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class Renderer;
}

namespace scene {

class Scene;
class Element;

using Handler = std::function<void(Scene&, Element&)>;
using OverlapHandler = std::function<void(Scene&, Element& self, Element& other)>;
using DrawHandler = std::function<void(Scene&, Element&, platform::Renderer&)>;
using KindTest = std::function<bool(const std::string& kind)>;

struct OverlapRule {
    KindTest other_kind;
    OverlapHandler handler;
};

struct Behaviour {
    std::vector<Handler> created;
    std::vector<Handler> every_frame;
    std::vector<Handler> pressed_on;
    std::vector<Handler> released_on;
    std::vector<Handler> pressed_anywhere;
    std::vector<Handler> released_anywhere;
    std::vector<Handler> pointer_entered;
    std::vector<Handler> back_key;
    std::vector<Handler> countdown[2];
    std::vector<OverlapRule> overlaps;
    std::vector<Handler> left_screen;
    // Replaces the plain image drawing when set.
    DrawHandler draw;
    // Lower layers are drawn first; within a layer, creation order.
    int layer = 0;
};

// What a screen does when it is entered, after its layout has been built.
using ScreenHook = std::function<void(Scene&)>;

class BehaviourRegistry {
public:
    // The behaviour of a kind, made empty on first use.
    Behaviour& of(const std::string& kind) { return kinds_[kind]; }
    const Behaviour* find(const std::string& kind) const {
        auto it = kinds_.find(kind);
        return it == kinds_.end() ? nullptr : &it->second;
    }

    void on_screen_entered(const std::string& screen, ScreenHook hook) {
        screen_hooks_[screen].push_back(std::move(hook));
    }
    const std::vector<ScreenHook>* screen_hooks(const std::string& screen) const {
        auto it = screen_hooks_.find(screen);
        return it == screen_hooks_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Behaviour> kinds_;
    std::unordered_map<std::string, std::vector<ScreenHook>> screen_hooks_;
};

}  // namespace scene
