/*
 * Collects what each kind does at registration, for lookup by kind name afterwards. A kind has to
 * be defined before handlers can be attached through `of` or a layout can require it. Clashing
 * claims and undefined kinds throw std::logic_error during registration, whereas the const lookups
 * report absence with nullptr or an empty list.
 */
#include "scene/behaviour.h"

#include <algorithm>
#include <stdexcept>

namespace scene {

namespace {

// Indexed by the Event value, so the order must match the enum; a missing entry would be a null
// pointer in the error text.
constexpr const char* event_names[event_count] = {
    "created",      "every frame",       "pressed on",      "released on", "pressed anywhere", "released anywhere",
    "pointer entered", "back key",       "countdown 0",     "countdown 1", "left screen"};

}  // namespace

Behaviour& Behaviour::on(Event event, Handler handler) {
    Handler& slot = handlers_[static_cast<std::size_t>(event)];
    // An empty std::function counts as unclaimed, so registering one leaves the slot open.
    if (slot) {
        throw std::logic_error("kind '" + kind_ + "' already has a handler for '" +
                               event_names[static_cast<std::size_t>(event)] + "'");
    }
    slot = std::move(handler);
    return *this;
}

Behaviour& Behaviour::on_overlap(KindTest other_kind, OverlapHandler handler) {
    // Unlike events, overlap rules accumulate in call order, with no check for duplicates.
    overlaps_.push_back({std::move(other_kind), std::move(handler)});
    return *this;
}

Behaviour& Behaviour::draws_with(DrawHandler handler) {
    if (draw_) throw std::logic_error("kind '" + kind_ + "' already has a draw handler");
    draw_ = std::move(handler);
    return *this;
}

Behaviour& BehaviourRegistry::define(std::string_view kind, int layer, bool has_image) {
    const std::string name(kind);
    // On a duplicate nothing is constructed and the first definition stays. References handed out
    // survive later definitions, since rehashing an unordered_map does not move its elements.
    auto [it, fresh] = kinds_.try_emplace(name, name, layer, has_image);
    if (!fresh) throw std::logic_error("kind '" + name + "' is defined twice");
    return it->second;
}

Behaviour& BehaviourRegistry::of(std::string_view kind) {
    auto it = kinds_.find(std::string(kind));
    if (it == kinds_.end()) throw std::logic_error("kind '" + std::string(kind) + "' is not defined by any module");
    return it->second;
}

const Behaviour* BehaviourRegistry::find(std::string_view kind) const {
    auto it = kinds_.find(std::string(kind));
    return it == kinds_.end() ? nullptr : &it->second;
}

std::vector<std::string> BehaviourRegistry::kinds() const {
    std::vector<std::string> out;
    out.reserve(kinds_.size());
    for (const auto& [name, behaviour] : kinds_) out.push_back(name);
    // The map's iteration order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

void BehaviourRegistry::on_screen_entered(std::string_view screen, ScreenHook hook) {
    auto [it, fresh] = screen_hooks_.try_emplace(std::string(screen), std::move(hook));
    if (!fresh) throw std::logic_error("screen '" + std::string(screen) + "' already has an entry hook");
}

void BehaviourRegistry::require_in_layout(std::string_view screen, std::string_view kind) {
    of(kind);  // a kind no module defined cannot be required
    // Requiring the same kind twice lists it twice.
    layout_kinds_[std::string(screen)].emplace_back(kind);
}

std::vector<std::string> BehaviourRegistry::required_in_layout(std::string_view screen) const {
    auto it = layout_kinds_.find(std::string(screen));
    return it == layout_kinds_.end() ? std::vector<std::string>() : it->second;
}

const ScreenHook* BehaviourRegistry::screen_hook(std::string_view screen) const {
    auto it = screen_hooks_.find(std::string(screen));
    return it == screen_hooks_.end() ? nullptr : &it->second;
}

}  // namespace scene
