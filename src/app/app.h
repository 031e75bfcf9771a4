// The app put together: state, catalogue, settings, every behaviour module and
// the scene runtime, over whichever platform backends it is given.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_input.h"
#include "app/keyboard_focus.h"
#include "content/catalogue.h"
#include "content/content_pack.h"
#include "content/rules.h"
#include "core/app_state.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "platform/renderer.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "scene/behaviour.h"
#include "scene/scene.h"

namespace app {

struct AppOptions {
    // The address the contact icon opens; empty takes the content pack's
    // (the maker's, from its edition), and without one the icon opens nothing.
    std::string contact_url;
    int screen_width = content::screen_width;
    int screen_height = content::screen_height;
    // How the settings' messages name data.ini and its damaged copy; the paths by default.
    core::SettingsNames settings_names;
};

// Every module's behaviours, registered bottom-up: a module defines the kinds
// it owns before the modules above it give those kinds handlers.
void register_behaviours(scene::BehaviourRegistry& registry, core::Services& services);

// What a content pack must give the app, as its modules declare it.
struct PackRules {
    // Every element kind the app knows, with whether it draws an image.
    std::map<std::string, bool> kinds;
    // The kinds each screen's layout must place, by screen.
    std::map<std::string, std::vector<std::string>> layout_kinds;
    // What each image is for, which bounds its size: the same for the app and the checker.
    std::map<std::string, content::ImageRole> image_roles;
};
// The rules for a pack with this catalogue (its pages and overlays are kinds too).
PackRules pack_rules(const content::Catalogue& catalogue);

class App {
public:
    App(content::ContentPack& content, std::string settings_path, platform::Renderer& renderer,
        platform::SoundOutput& sound, platform::SystemServices& system, AppOptions options = {});

    // Enters the menu screen.
    void start();
    // One frame of the scene, with the next event of a desktop gesture first.
    void frame(bool draw = true);
    // Touches and the back key go to the scene; a wheel step or a key is
    // made into the touches a finger would make (DesktopInput). Tab and
    // Shift+Tab move the keyboard's focus, Enter (and Space while the ring
    // shows) press the focused control; a touch hides the ring.
    void queue_input(const platform::InputEvent& event);
    // A control of the semantic tree activated (by a screen reader): a tap
    // on the middle of the first active element of the kind, only while one
    // is, through the same path as the desktop's keys.
    void activate(std::string_view kind) { desktop_.add_tap(kind); }
    // The keyboard's focus given to the control of the element (by a screen
    // reader), its ring shown; false when the screen offers no such control.
    bool focus_on(std::uint64_t element);
    // The element the keyboard's focus ring is drawn around; 0 while it is hidden.
    std::uint64_t keyboard_focus() const { return focus_.shown() ? focus_.element() : 0; }
    // No desktop gesture under way or waiting.
    bool desktop_idle() const { return desktop_.idle(); }
    // Nothing can change until input comes: the last frame changed neither
    // the scene (Scene::still) nor the app state, no desktop gesture is
    // under way and the keyboard's focus has not moved since. The frames
    // that follow then change nothing but the frame count;
    // `count_still_frames` counts them without running them.
    bool still() const { return still_ && !focus_changed_ && desktop_.idle() && scene_->still(); }
    void count_still_frames(std::uint64_t n) { scene_->count_still_frames(n); }
    bool quit_requested() const { return system_.quit_requested(); }

    scene::Scene& scene() { return *scene_; }
    const scene::Scene& scene() const { return *scene_; }
    core::AppState& state() { return state_; }
    const core::AppState& state() const { return state_; }
    const content::ContentPack& content() const { return services_.content; }
    const content::Catalogue& catalogue() const { return catalogue_; }
    core::SettingsStore& settings() { return settings_; }
    const scene::BehaviourRegistry& behaviours() const { return registry_; }

private:
    platform::SystemServices& system_;
    core::AppState state_;
    content::Catalogue catalogue_;
    core::SettingsStore settings_;
    core::Services services_;
    scene::BehaviourRegistry registry_;
    std::unique_ptr<scene::Scene> scene_;
    DesktopInput desktop_{services_};
    KeyboardFocus focus_;
    // The focus moved or its ring was hidden since the last frame: the next one draws.
    bool focus_changed_ = false;
    bool still_ = false;
};

}  // namespace app
