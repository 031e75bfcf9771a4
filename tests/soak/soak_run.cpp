/*
 * Turns soak events into input for an app and runs it frame by frame, showing each frame to a
 * hook. Every event that can happen goes through run_frame, which also replaces an app that has
 * asked to quit. The data folder, the pack and the frame count outlive such a restart, while the
 * app and its backends are made anew.
 */
#include "soak/soak_run.h"

#include <fstream>
#include <sstream>

#include "demo_pack.h"
#include "platform/keys.h"

namespace soak {

SoakRun::Instance::Instance(content::ContentPack& pack, const std::string& settings)
    : app(pack, settings, renderer, sound, system) {}

SoakRun::SoakRun(const std::string& settings_text)
    : settings_path_(dir_.file("data.ini")), pack_(tools::demo_pack_in_memory(content::Catalogue())) {
    // The temporary stream closes at the end of this statement, so the text is on file before
    // restart() starts an app on it.
    if (!settings_text.empty()) std::ofstream(settings_path_) << settings_text;
    restart();
}

std::string SoakRun::settings_text() const {
    std::ifstream in(settings_path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void SoakRun::restart() {
    // Destroys the old app before the new one is built. Assignment alone would have both alive at
    // once on the same data.ini. References taken from app() or sound() end here.
    instance_.reset();
    instance_ = std::make_unique<Instance>(pack_, settings_path_);
    instance_->app.start();
    ++generation_;
    touch_down_ = false;
}

bool SoakRun::run_frame(const FrameHook& hook) {
    // Read before the frame, which may itself change the answer.
    began_still_ = instance_->app.still();
    // Drawing is left out: the invariants read the elements, not the pixels.
    instance_->app.frame(false);
    ++frames_;
    // The hook runs before the restart, so it still sees the app that asked to quit.
    const bool go_on = !hook || hook(*this);
    if (instance_->app.quit_requested()) restart();
    return go_on;
}

bool SoakRun::apply(const SoakEvent& event, const FrameHook& hook, bool* applied) {
    using T = SoakEvent::Type;
    using In = platform::InputEvent::Type;
    // A skipped event runs no frame and calls no hook, yet apply returns true so that the caller
    // carries on.
    const bool possible = event.type == T::wait || event.type == T::back || event.type == T::key ||
                          event.type == T::wheel ||
                          (event.type == T::press ? !touch_down_ : touch_down_);
    if (applied) *applied = possible;
    if (!possible) return true;
    switch (event.type) {
    case T::press:
        touch_down_ = true;
        instance_->app.queue_input({In::press, double(event.x), double(event.y)});
        return run_frame(hook);
    case T::move:
        instance_->app.queue_input({In::move, double(event.x), double(event.y)});
        return run_frame(hook);
    case T::release:
        touch_down_ = false;
        instance_->app.queue_input({In::release, double(event.x), double(event.y)});
        return run_frame(hook);
    case T::back:
        instance_->app.queue_input({In::back, 0, 0});
        return run_frame(hook);
    case T::key:
        instance_->app.queue_input(
            platform::InputEvent::of_key(platform::desktop_keys[static_cast<std::size_t>(event.key)].key));
        return run_frame(hook);
    case T::wheel:
        instance_->app.queue_input(platform::InputEvent::wheel(event.notches));
        return run_frame(hook);
    case T::wait:
        // A restart does not cut the wait short: if the app quits in frame 4 of 10, the new app
        // gets the other 6.
        for (int i = 0; i < event.frames; ++i) {
            if (!run_frame(hook)) return false;
        }
        return true;
    }
    return true;
}

}  // namespace soak
