/*
 * Sets up an app for a test on headless backends and drives it by touch. Each constructor writes
 * the settings file, builds a pack and starts the app. The touch helpers then queue one event at a
 * time and run a frame to deliver it, and the longer gestures are built from those helpers.
 */
#include "support/app_harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo_pack.h"

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hadith-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the six X characters, so it needs a
    // buffer it can change.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports failure instead of throwing, which must not happen in
    // a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {
content::ContentPack demo_pack_with(const content::Catalogue& catalogue) {
    content::ContentPack pack = tools::demo_pack_in_memory(catalogue);
    pack.set_catalogue(catalogue);
    return pack;
}

std::string write_settings(const TempDir& dir, const std::string& data_dir, const std::string& text) {
    std::string path = data_dir.empty() ? dir.file("data.ini") : data_dir + "/data.ini";
    // Empty text leaves an existing file alone, which is how a second harness on the same data_dir
    // finds what the first one saved. Other text replaces the file.
    if (!text.empty()) std::ofstream(path) << text;
    return path;
}
}  // namespace

// Members are built in the order they are declared: the folder first, then the settings file, and
// the app last because it is handed all the others.
AppHarness::AppHarness(const std::string& settings_text, app::AppOptions options, const std::string& data_dir)
    : settings_path_(write_settings(dir_, data_dir, settings_text)),
      pack_(tools::demo_pack_in_memory(content::Catalogue())),
      app_(pack_, settings_path_, renderer_, sound_, system_, options) {
    app_.start();
}

content::Catalogue catalogue_with_three_parts(int hadith, int segments) {
    std::vector<content::HadithRecord> records = content::Catalogue().all();
    for (content::HadithRecord& r : records) {
        r.arrival_releases_textures = false;
        r.english_end_margin = 0;
        r.overlay_rules.clear();
    }
    // Hadith numbers start at 1, so hadith 1 is records[0]. The number must be between 1 and the
    // count of records.
    content::HadithRecord& r = records[static_cast<std::size_t>(hadith - 1)];
    r.arabic_parts = content::page_part_names(hadith, 3, "ar");
    r.english_parts = content::page_part_names(hadith, 3, "en");
    r.segments = segments;
    return content::Catalogue(records);
}

AppHarness::AppHarness(const content::Catalogue& catalogue, const std::string& settings_text)
    : settings_path_(write_settings(dir_, "", settings_text)),
      pack_(demo_pack_with(catalogue)),
      app_(pack_, settings_path_, renderer_, sound_, system_) {
    app_.start();
}

std::string AppHarness::settings_text() const {
    std::ifstream in(settings_path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void AppHarness::frames(int n) {
    for (int i = 0; i < n; ++i) app_.frame();
}

void AppHarness::press(double x, double y) {
    app_.queue_input({platform::InputEvent::Type::press, x, y});
    frames();
}
void AppHarness::move(double x, double y) {
    app_.queue_input({platform::InputEvent::Type::move, x, y});
    frames();
}
void AppHarness::release(double x, double y) {
    app_.queue_input({platform::InputEvent::Type::release, x, y});
    frames();
}
void AppHarness::back() {
    app_.queue_input({platform::InputEvent::Type::back, 0, 0});
    frames();
}

void AppHarness::tap(double x, double y) {
    press(x, y);
    release(x, y);
}

void AppHarness::tap(const std::string& kind) {
    scene::Element* e = scene().find(kind);
    if (!e) {
        // Marks the test as failed but does not stop it; the tap is skipped and no frame runs.
        ADD_FAILURE() << "no active " << kind << " to tap on screen " << scene().screen();
        return;
    }
    // An element at x 100 with width 51 is touched at 125.5.
    tap(e->x + e->width / 2.0, e->y + e->height / 2.0);
}

void AppHarness::drag(double x0, double y0, double x1, double y1, int steps) {
    press(x0, y0);
    // Starts at 1 because the press already covered the first point. From 0 to 100 in 4 steps the
    // moves go to 25, 50, 75 and 100, and the whole drag takes 6 frames.
    for (int i = 1; i <= steps; ++i) move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    release(x1, y1);
}

void AppHarness::open_from_list(int hadith) {
    // Also works when the list is already open, as the Start tap is made from the menu alone.
    if (scene().screen() == "menu") {
        tap("btn_start");
        frames();
    }
    tap(content::list_button(hadith));
    frames(30);
}

// Looks before each frame, so a scene at rest runs none. Only active elements whose kind begins
// with "hadith" count as moving. Reaching the limit is not reported as a failure.
void AppHarness::settle(int limit) {
    for (int i = 0; i < limit; ++i) {
        bool moving = false;
        for (const scene::Element* e : scene().elements()) {
            if (e->active() && e->speed != 0 && e->kind().rfind("hadith", 0) == 0) moving = true;
        }
        if (!moving) return;
        frames();
    }
}

}  // namespace testing_support
