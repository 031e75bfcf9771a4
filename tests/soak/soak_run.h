// The whole app on the headless backends over the demo pack, driven one soak
// event at a time. When the app ends itself a new app starts on the same
// data folder, as a user would start it again.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/app.h"
#include "content/content_pack.h"
#include "platform/headless/headless_renderer.h"
#include "platform/headless/headless_sound.h"
#include "platform/headless/headless_system.h"
#include "soak/soak_event.h"
#include "support/app_harness.h"

namespace soak {

class SoakRun {
public:
    // Called after every frame; returning false stops the event being applied.
    using FrameHook = std::function<bool(SoakRun&)>;

    // `settings_text`, when not empty, is written to data.ini before the first start.
    explicit SoakRun(const std::string& settings_text = "");

    app::App& app() { return instance_->app; }
    platform::headless::HeadlessSound& sound() { return instance_->sound; }
    const content::ContentPack& pack() const { return pack_; }
    const std::string& settings_path() const { return settings_path_; }
    // The text of data.ini now; empty when there is none.
    std::string settings_text() const;

    // Counts the apps started so far, from 1.
    int generation() const { return generation_; }
    long long frames() const { return frames_; }
    bool touch_down() const { return touch_down_; }
    // The app was still (App::still) as the last frame began: that frame
    // should have changed nothing but the frame count.
    bool last_frame_began_still() const { return began_still_; }

    // Applies one event, calling `hook` after each frame it runs. A move or
    // release with no touch down and a press with one down cannot come from
    // a single finger; they are skipped and `applied` is set false. Returns
    // false when the hook stopped the event.
    bool apply(const SoakEvent& event, const FrameHook& hook, bool* applied = nullptr);

private:
    struct Instance {
        platform::headless::HeadlessRenderer renderer;
        platform::headless::HeadlessSound sound;
        platform::headless::HeadlessSystem system;
        app::App app;
        Instance(content::ContentPack& pack, const std::string& settings);
    };

    bool run_frame(const FrameHook& hook);
    void restart();

    testing_support::TempDir dir_;
    std::string settings_path_;
    content::ContentPack pack_;
    std::unique_ptr<Instance> instance_;
    int generation_ = 0;
    long long frames_ = 0;
    bool touch_down_ = false;
    bool began_still_ = false;
};

}  // namespace soak
