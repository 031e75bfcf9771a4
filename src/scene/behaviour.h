// What each element kind does: one handler per event, registered once.
//
// A module defines the kinds it owns (with their drawing layer) and may then
// give any defined kind a handler for an event no one has claimed yet. One
// handler per kind and event means no behaviour rests on the order in which
// modules register: where a reaction needs another module's work, its handler
// calls that module's operation, in the order written there.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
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

enum class Event {
    created,
    every_frame,
    pressed_on,
    released_on,
    pressed_anywhere,
    released_anywhere,
    pointer_entered,
    back_key,
    countdown_0,
    countdown_1,
    left_screen,
};
constexpr std::size_t event_count = static_cast<std::size_t>(Event::left_screen) + 1;

// The countdown event of countdown slot 0 or 1.
constexpr Event countdown_event(int slot) { return slot == 0 ? Event::countdown_0 : Event::countdown_1; }

struct OverlapRule {
    KindTest other_kind;
    OverlapHandler handler;
};

class Behaviour {
public:
    Behaviour(std::string kind, int layer, bool has_image) : kind_(std::move(kind)), layer_(layer), has_image_(has_image) {}

    // Gives the kind its handler for the event; a second handler for the same
    // event is a programming error and throws std::logic_error.
    Behaviour& on(Event event, Handler handler);
    Behaviour& on_overlap(KindTest other_kind, OverlapHandler handler);
    // Replaces the plain image drawing; once only.
    Behaviour& draws_with(DrawHandler handler);

    const Handler& handler(Event event) const { return handlers_[static_cast<std::size_t>(event)]; }
    bool handles(Event event) const { return static_cast<bool>(handler(event)); }
    const std::vector<OverlapRule>& overlaps() const { return overlaps_; }
    const DrawHandler& draw() const { return draw_; }
    const std::string& kind() const { return kind_; }
    // Lower layers are drawn first; within a layer, creation order.
    int layer() const { return layer_; }
    // False for elements that exist only for their handlers and draw nothing.
    bool has_image() const { return has_image_; }

private:
    std::string kind_;
    int layer_;
    bool has_image_;
    std::array<Handler, event_count> handlers_{};
    std::vector<OverlapRule> overlaps_;
    DrawHandler draw_;
};

// What a screen does when it is entered, after its layout has been built.
using ScreenHook = std::function<void(Scene&)>;

class BehaviourRegistry {
public:
    // Defines a kind; defining it twice throws std::logic_error.
    Behaviour& define(std::string_view kind, int layer, bool has_image = true);
    // A defined kind; asking for one no module defined throws std::logic_error.
    Behaviour& of(std::string_view kind);
    // The kind's behaviour, or nullptr for a kind no module defined.
    const Behaviour* find(std::string_view kind) const;
    bool defined(std::string_view kind) const { return find(kind) != nullptr; }
    // Every defined kind, sorted.
    std::vector<std::string> kinds() const;

    // One hook per screen, set once.
    void on_screen_entered(std::string_view screen, ScreenHook hook);
    const ScreenHook* screen_hook(std::string_view screen) const;

    // A kind that no handler creates on that screen, so the screen's layout
    // must place it; a content pack is checked against these.
    void require_in_layout(std::string_view screen, std::string_view kind);
    // The kinds a screen's layout must place, in the order they were required.
    std::vector<std::string> required_in_layout(std::string_view screen) const;

private:
    std::unordered_map<std::string, Behaviour> kinds_;
    std::unordered_map<std::string, ScreenHook> screen_hooks_;
    std::unordered_map<std::string, std::vector<std::string>> layout_kinds_;
};

}  // namespace scene
