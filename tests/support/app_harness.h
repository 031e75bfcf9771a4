// The whole app on the headless backends over the demo pack's data, with a
// settings file in a fresh temporary folder, and short ways to touch it.
#pragma once

#include <string>

#include "app/app.h"
#include "content/content_pack.h"
#include "platform/headless/headless_renderer.h"
#include "platform/headless/headless_sound.h"
#include "platform/headless/headless_system.h"

namespace testing_support {

// A fresh temporary folder, removed with everything in it when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A pack's catalogue (none of the built-in content's exceptions) where
// `hadith` reaches every limit of a page in parts: three Arabic parts and
// three English parts, `segments` segments shared out over the Arabic parts.
content::Catalogue catalogue_with_three_parts(int hadith, int segments);

class AppHarness {
public:
    // Starts the app on the menu screen; `settings_text`, when given, is
    // written to data.ini first. With `data_dir`, data.ini lives in that
    // folder instead of a fresh one, so a second harness sees what a first
    // one saved, as after a restart.
    explicit AppHarness(const std::string& settings_text = "", app::AppOptions options = {},
                        const std::string& data_dir = "");
    // The same over a pack with its own catalogue: the demo pack's layouts,
    // and pages and overlays sized for that catalogue's parts and segments.
    AppHarness(const content::Catalogue& catalogue, const std::string& settings_text);

    app::App& app() { return app_; }
    scene::Scene& scene() { return app_.scene(); }
    core::AppState& state() { return app_.state(); }
    content::ContentPack& pack() { return pack_; }
    platform::headless::HeadlessRenderer& renderer() { return renderer_; }
    platform::headless::HeadlessSound& sound() { return sound_; }
    platform::headless::HeadlessSystem& system() { return system_; }
    const std::string& settings_path() const { return settings_path_; }
    std::string settings_text() const;

    void frames(int n = 1);
    // Each queues one event and runs one frame.
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    void back();
    // Press and release at one point, one frame each.
    void tap(double x, double y);
    // Taps the middle of the first active element of the kind; fails the test if there is none.
    void tap(const std::string& kind);
    // Press at (x0, y0), `steps` moves towards (x1, y1), release there.
    void drag(double x0, double y0, double x1, double y1, int steps = 4);

    // From the menu: Start, then open hadith N from the list and run the
    // opening countdown, so that the swipe controller exists.
    void open_from_list(int hadith);
    // Runs frames until no page part is moving (at most `limit` frames).
    void settle(int limit = 60);

private:
    TempDir dir_;
    std::string settings_path_;
    content::ContentPack pack_;
    platform::headless::HeadlessRenderer renderer_;
    platform::headless::HeadlessSound sound_;
    platform::headless::HeadlessSystem system_;
    app::App app_;
};

}  // namespace testing_support
