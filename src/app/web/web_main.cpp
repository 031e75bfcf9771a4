// The app in the browser. The page has put the pack's text files and its
// index into the in-memory file system (under /pack) before main() runs;
// images and sounds are fetched by URL as they are needed. The page then calls
// web_tick() on every animation frame: the scene runs its fixed 60 steps a
// second whatever the display's rate, the last step due drawn. While the page
// is hidden the browser runs no animation frames; the page ticks on a timer
// instead, and every step due then runs, undrawn.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/frame_clock.h"
#include "app/media_state.h"
#include "app/prefetch.h"
#include "app/semantics.h"
#include "app/script.h"
#include "base/text_file.h"
#include "content/content_pack.h"
#include "content/pack_index.h"
#include "core/settings_store.h"
#include "platform/keys.h"
#include "platform/web/browser.h"
#include "platform/web/web_renderer.h"
#include "platform/web/web_sound.h"
#include "platform/web/web_system.h"

namespace {

constexpr const char* prefix = "hadith-reader: ";
// Where the page puts the pack's text files, and the URL of its files.
constexpr const char* pack_root = "/pack";
constexpr const char* pack_url = "pack/";
constexpr const char* settings_path = "/data/data.ini";
// The page keeps data.ini, and the whole text of a damaged one, under these
// keys of the browser's storage (settings.js): the messages name them.
const core::SettingsNames settings_names{"hadith-reader/data.ini",
                                         "hadith-reader/data.ini.bad in the browser's storage"};

content::PackIndex read_index() {
    const std::string file = std::string(pack_root) + "/" + content::pack_index_file;
    const base::TextFile text = base::read_text_file(file, content::max_pack_text_bytes);
    if (!text.read()) {
        std::cerr << prefix << "content: " << content::pack_index_file << ": " << text.problem() << "\n";
        return {};
    }
    std::vector<int> bad;
    content::PackIndex index = content::parse_pack_index(text.text, &bad);
    for (const std::string& line : content::bad_lines_said(content::pack_index_file, bad, "unusable"))
        std::cerr << prefix << "content: " << line << "\n";
    return index;
}

class WebRun {
public:
    explicit WebRun(content::PackIndex index)
        : index_(std::move(index)),
          pack_(pack_root),
          renderer_([this](const std::string& image) { return pack_.image_size(image); }, content::screen_width,
                    content::screen_height),
          sound_([this](int id) { return sound_file(id); }) {
        for (const auto& [image, size] : index_.images) pack_.set_listed_image_size(image, size);
        // The hadith's words come after the first screen; the page names a file it could not fetch.
        pack_.words().set_missing_is_a_problem(false);
    }

    bool start() {
        // A menu without a single element leaves nothing to touch, not even a way out.
        const scene::Layout* menu = pack_.layout(std::string(content::screen::menu));
        if (!menu || menu->entries.empty()) {
            std::cerr << prefix << "the content pack is unusable: layouts/menu.layout holds no element\n";
            return false;
        }
        app::AppOptions options;
        options.settings_names = settings_names;
        app_ = std::make_unique<app::App>(pack_, settings_path, renderer_, sound_, system_, std::move(options));
        app_->start();
        if (!pack_.problems().empty()) {
            std::cerr << prefix << "the content pack has " << pack_.problems().size()
                      << " problem(s), listed above; the app runs without those assets\n";
        }
        return true;
    }

    enum class Tick { ended = 0, running = 1, at_rest = 2 };
    // How the page ticks: on an animation frame; on the first one after the
    // page was hidden; or on its timer while hidden.
    enum class Pace { shown = 0, shown_again = 1, hidden = 2 };

    // Runs the steps due at `now_ms`. Asleep (App::still after a drawn step)
    // the page asks for no more animation frames until input, an image's
    // arrival or a redraw wakes it; the steps due meanwhile changed nothing
    // and are counted, not run, and the first tick after that runs one step,
    // whenever it comes, as the desktop loop does after a sleep.
    //
    // While shown, a tick far behind starts afresh with one step, as the
    // desktop's loop does (FrameClock). A hidden page's ticks are far apart
    // while its sound goes on, so then, and on the first frame shown again,
    // every step due runs, as the desktop's loop runs them while its window
    // is hidden: a one-shot recitation that ended meanwhile has ended in the
    // app too. Once a step leaves the app still the rest are counted.
    Tick tick(double now_ms, Pace pace) {
        if (!clock_) clock_ = std::make_unique<app::FrameClock>(1000.0 / scene::Scene::frame_rate, now_ms);
        const bool draw = pace != Pace::hidden;
        long due = 0;
        if (asleep_) {
            const long slept = clock_->count_due(now_ms, std::numeric_limits<long>::max());
            if (slept > 1) app_->count_still_frames(static_cast<std::uint64_t>(slept - 1));
            due = slept > 0 ? 1 : 0;
        } else if (pace == Pace::shown) {
            due = clock_->steps_due(now_ms);
        } else {
            due = clock_->count_due(now_ms, std::numeric_limits<long>::max());
        }
        asleep_ = false;
        for (; due > 0 && !app_->quit_requested(); --due) {
            const bool drawn = draw && due == 1;
            step(drawn);
            stepped_ = true;
            if (!app_->still()) {
                semantics_due_ = true;
                continue;
            }
            // Only after a drawn step, or while nothing is drawn: one run
            // undrawn to catch up may have left the canvas showing an older
            // picture. A hidden page is drawn anew when it shows again.
            if (drawn || !draw) {
                app_->count_still_frames(static_cast<std::uint64_t>(due - 1));
                asleep_ = true;
                break;
            }
            // The steps up to the last, drawn one would change nothing.
            if (due > 2) app_->count_still_frames(static_cast<std::uint64_t>(due - 2));
            due = 2;
        }
        tell_media_state();
        if (app_->quit_requested()) return Tick::ended;
        return asleep_ ? Tick::at_rest : Tick::running;
    }

    // A media control of the browser (its Media Session action's name):
    // handed to the app as the desktop's media key, a tap on the bar control
    // of its name while that control is active. Whether the name is known.
    bool media_control(std::string_view action) {
        struct Action {
            std::string_view name;
            platform::Key key;
        };
        static constexpr Action actions[] = {
            {"play", platform::Key::play},
            {"pause", platform::Key::pause},
            {"previoustrack", platform::Key::previous_segment},
            {"nexttrack", platform::Key::next_segment},
        };
        for (const Action& a : actions) {
            if (a.name != action) continue;
            input(platform::InputEvent::of_key(a.key));
            return true;
        }
        return false;
    }

    // One step; a script plays each drawn.
    void step(bool drawn = true) {
        if (renderer_.take_arrivals()) app_->scene().force_redraw();
        app_->frame(drawn);
        if (ahead_.update(app_->scene(), app_->state(), app_->catalogue(), pack_))
            renderer_.decode_ahead(ahead_.images());
    }

    app::App& app() { return *app_; }

    // The page has the first bytes of the image's file (a PNG, or a WebP of
    // the site's web forms) as they come: the most bytes the file may have, or
    // 0 when it is not to be shown (said once): no such image, or a size
    // image_fits() refuses. So an image is never decoded,
    // nor read on without end, at a size the app did not lay it out for.
    double image_header(const std::string& image, const unsigned char* bytes, std::size_t n) {
        const content::PngHeader header = content::parse_image_header(bytes, n);
        if (!header.size) {
            pack_.report_problem(image_file(image) + ": " + header.problem);
            return 0;
        }
        return image_fits(image, *header.size) ? static_cast<double>(content::png_bytes_at_most(*header.size)) : 0;
    }

    // Whether an image found to be `size` (in its header, or as the browser
    // decoded it) may be shown: within its role's limit, as on the desktop,
    // and the size the index gave. What keeps it from being shown is said once.
    bool image_fits(const std::string& image, platform::Size size) {
        std::string problem = pack_.image_size_problem(image, size);
        const std::optional<platform::Size> listed = pack_.found_image_size(image);
        if (problem.empty() && (!listed || listed->w != size.w || listed->h != size.h)) {
            problem = std::to_string(size.w) + "x" + std::to_string(size.h) + " px where " +
                      content::pack_index_file + " says " +
                      (listed ? std::to_string(listed->w) + "x" + std::to_string(listed->h) : std::string("none")) +
                      "; not shown";
        }
        if (problem.empty()) return true;
        pack_.report_problem(image_file(image) + ": " + problem);
        return false;
    }

    // The image's file as the page fetches it (and names it): the one the
    // index gives (a bundle's slice named with the image), else images/NAME.png.
    std::string image_file(const std::string& image) const {
        const auto it = index_.image_files.find(image);
        if (it == index_.image_files.end()) return "images/" + image + ".png";
        return it->second.offset >= 0 ? it->second.file + " (" + image + ")" : it->second.file;
    }

    void input(const platform::InputEvent& event) {
        if (app_->quit_requested()) return;
        app_->queue_input(event);
    }

    void redraw() {
        app_->scene().force_redraw();
    }

    // A control of the semantic layer activated (by a screen reader): a tap
    // on its kind's element, only while one is active.
    void activate(std::string_view kind) {
        if (app_->quit_requested()) return;
        app_->activate(kind);
    }

    // The hadith's words have come: they are read when next wanted, and the
    // layer is worked out again now (a page shown without its words gets
    // them), without waking the steps.
    void words_arrived() {
        pack_.words().forget_missing();
        semantics_due_ = true;
        tell_semantics();
    }

    // The semantic layer's work after each tick that changed something (the
    // tree worked out, told and put into the page's elements), in ms, since
    // the last call: for the bench.
    std::string take_semantics_times() {
        std::string out = "[";
        for (std::size_t i = 0; i < semantics_times_.size(); ++i)
            out += (i ? "," : "") + std::to_string(semantics_times_[i]);
        semantics_times_.clear();
        return out + "]";
    }

    const std::string& shot() {
        const platform::web::SoundRecord r = sound_.now_playing();
        shot_ = app::shot_json(*app_, app::SoundNow{r.playing, r.sound_id, r.looping, r.paused},
                               app::SystemNow{system_.kept_awake(), system_.opened_urls()});
        return shot_;
    }

    // The semantic layer follows the screen: after a tick whose steps
    // changed something the tree is worked out again and told only when it
    // differs (the places of what moves once it comes to rest); a still app
    // tells nothing and works nothing out. The page asks once the tick's own
    // work is done, its settings stored first.
    void tell_semantics() {
        // Places held back are asked after again once a step has run: a
        // tick that came before the next step's time (an animation frame
        // early) leaves them where they were, and they still move.
        const bool asked = semantics_due_ || (stepped_ && semantics_.holding());
        semantics_due_ = stepped_ = false;
        if (!asked) return;
        const double start = emscripten_get_now();
        if (semantics_.update(*app_, app_->keyboard_focus())) {
            // As what differs from the screen's last tree, which the page keeps its elements as.
            const std::string tree = app::semantic_json(semantics_.tree(), semantics_.version(), &semantics_.before());
            if (!web_semantics(tree.c_str()))
                web_semantics(app::semantic_json(semantics_.tree(), semantics_.version()).c_str());
        }
        const std::string said = semantics_.take_message();
        if (!said.empty()) web_say(said.c_str());
        if (semantics_times_.size() < max_semantics_times) semantics_times_.push_back(emscripten_get_now() - start);
    }

private:
    // The page's media session shows what the app plays, told only when that
    // changed: a still app tells nothing.
    void tell_media_state() {
        app::MediaState now = app::media_state(*app_, pack_);
        if (media_told_ && media_told_->status == now.status && media_told_->title == now.title &&
            media_told_->edition == now.edition)
            return;
        web_media_state(static_cast<int>(now.status), now.title.c_str(), now.edition.c_str());
        media_told_ = std::move(now);
    }

    platform::web::SoundFile sound_file(int id) const {
        auto it = index_.sounds.find(id);
        if (it == index_.sounds.end()) {
            pack_.report_problem("sounds/" + std::to_string(id) + ".ogg or .wav: missing");
            return {};
        }
        platform::web::SoundFile file{std::string(pack_url) + "sounds/" + it->second};
        auto length = index_.sound_lengths.find(id);
        if (length != index_.sound_lengths.end()) {
            file.frames = length->second.frames;
            file.rate = length->second.rate;
        }
        return file;
    }

    content::PackIndex index_;
    content::ContentPack pack_;
    platform::web::WebRenderer renderer_;
    platform::web::WebSound sound_;
    platform::web::WebSystem system_;
    std::unique_ptr<app::App> app_;
    std::unique_ptr<app::FrameClock> clock_;
    app::ImagesAhead ahead_;
    std::optional<app::MediaState> media_told_;
    app::Semantics semantics_;
    // The first tick tells the layer the first screen.
    bool semantics_due_ = true;
    // A step has run since the layer was last asked after.
    bool stepped_ = false;
    // The bench's times, kept until it takes them (a page nobody measures keeps this many at most).
    static constexpr std::size_t max_semantics_times = 4096;
    std::vector<double> semantics_times_;
    bool asleep_ = false;
    std::string shot_;
};

std::unique_ptr<WebRun> run;

// A script played in the page as --script plays it on the desktop: its steps
// as fast as they can be computed, each shot kept as the desktop writes its
// NAME.json.
class WebScriptHost : public app::ScriptHost {
public:
    explicit WebScriptHost(WebRun& run) : run_(run) {}

    app::App& app() override { return run_.app(); }
    void frame() override { run_.step(); }
    bool shot(const std::string& name, std::string&) override {
        // The screen is drawn as it is now, as the desktop draws it for its picture.
        run_.app().scene().draw();
        shots_.push_back({{"name", name}, {"shot", nlohmann::json::parse(run_.shot())}});
        return true;
    }

    nlohmann::json shots_ = nlohmann::json::array();

private:
    WebRun& run_;
};

// Every string the page hands the app comes as its UTF-8 bytes in the app's
// heap and their count (page.js, callApp): any size, a NUL byte kept.
std::string_view text_of(const char* bytes, int length) {
    return length > 0 ? std::string_view(bytes, static_cast<std::size_t>(length)) : std::string_view();
}

}  // namespace

extern "C" {

// 0 once the app has ended (or never started), 1 running, 2 at rest. `pace`:
// 0 an animation frame, 1 the first one after the page was hidden, 2 a tick
// of the hidden page's timer.
EMSCRIPTEN_KEEPALIVE int web_tick(double now_ms, int pace) {
    if (!run || pace < 0 || pace > 2) return 0;
    return static_cast<int>(run->tick(now_ms, static_cast<WebRun::Pace>(pace)));
}

// A media control pressed ("play", "pause", "previoustrack", "nexttrack",
// the Media Session's names): what the bar's control of its name does now.
// Whether the name is known.
EMSCRIPTEN_KEEPALIVE int web_media_control(const char* action, int length) {
    return run && run->media_control(text_of(action, length)) ? 1 : 0;
}

// A touch from the page, in the logical screen's coordinates: 0 press,
// 1 move, 2 release, 3 the back key.
EMSCRIPTEN_KEEPALIVE void web_input(int type, double x, double y) {
    using Type = platform::InputEvent::Type;
    static constexpr Type types[] = {Type::press, Type::move, Type::release, Type::back};
    if (!run || type < 0 || type > 3) return;
    platform::InputEvent event;
    event.type = types[type];
    event.x = x;
    event.y = y;
    run->input(event);
}

// A desktop key by its script name ("left", "space", ...), as the page reads
// it; a held key's repeats count only for keys that repeat. Full screen is
// the browser's own business. Whether the app takes the key.
EMSCRIPTEN_KEEPALIVE int web_key(const char* name, int length, int repeat) {
    const platform::KeyName* key = platform::find_key(text_of(name, length));
    if (!run || !key || key->key == platform::Key::full_screen) return 0;
    if (!repeat || key->repeats) run->input(platform::InputEvent::of_key(key->key));
    return 1;
}

// Wheel notches, positive away from the user; a touchpad gives fractions.
EMSCRIPTEN_KEEPALIVE void web_wheel(double notches) {
    if (run && notches != 0) run->input(platform::InputEvent::wheel(notches));
}

// A control of the semantic layer activated, by the element kind it names:
// what a tap on the middle of that kind's element does, only while it is active.
EMSCRIPTEN_KEEPALIVE void web_activate(const char* kind, int length) {
    if (run) run->activate(std::string(text_of(kind, length)));
}

// After a tick, once the page has done its own work of the tick: the
// semantic layer told what changed, if anything did.
EMSCRIPTEN_KEEPALIVE void web_semantics_after_tick() {
    if (run) run->tell_semantics();
}

// The hadith's words (the index's "later" files) are in the file system now.
EMSCRIPTEN_KEEPALIVE void web_words_arrived() {
    if (run) run->words_arrived();
}

// The semantic layer's work after each tick that did any since the last call, in ms, as a JSON list.
EMSCRIPTEN_KEEPALIVE const char* web_semantics_times() {
    static std::string result;
    result = run ? run->take_semantics_times() : "[]";
    return result.c_str();
}

// The canvas was resized or shown again: its picture is drawn anew.
EMSCRIPTEN_KEEPALIVE void web_redraw() {
    if (run) run->redraw();
}

// Plays a script from the app's start (the page runs no steps of its own
// then): {"error": "line N: ..." or "", "shots": [{"name": ..., "shot": {...}}]}.
EMSCRIPTEN_KEEPALIVE const char* web_run_script(const char* text, int length) {
    static std::string result;
    nlohmann::json out = {{"error", ""}, {"shots", nlohmann::json::array()}};
    app::Script script;
    std::string error;
    if (!run) {
        out["error"] = "the app has not started";
    } else if (!app::parse_script(std::string(text_of(text, length)), script, error)) {
        out["error"] = error;
    } else {
        WebScriptHost host(*run);
        if (!app::run_script(script, host, error)) out["error"] = error;
        out["shots"] = std::move(host.shots_);
    }
    result = out.dump();
    return result.c_str();
}

// The page's merge of this tab's save into the text another tab stored
// since (core::merge_settings_text).
EMSCRIPTEN_KEEPALIVE const char* web_merge_settings(const char* base, int base_length, const char* ours,
                                                    int ours_length, const char* fresh, int fresh_length) {
    static std::string result;
    result = core::merge_settings_text(std::string(text_of(base, base_length)), std::string(text_of(ours, ours_length)),
                                       std::string(text_of(fresh, fresh_length)));
    return result.c_str();
}

// The first bytes of images/NAME.png as the page fetches it (at least
// content::png_header_bytes, unless the file is shorter): the most bytes the
// file may have, or 0 when it is not to be shown (the app has said why).
EMSCRIPTEN_KEEPALIVE double web_image_header(const char* name, int name_length, const unsigned char* bytes, int n) {
    return run && n >= 0 ? run->image_header(std::string(text_of(name, name_length)), bytes, static_cast<std::size_t>(n))
                         : 0;
}

// The size the browser decoded images/NAME.png to: whether it may be shown
// (when not, the app has said why).
EMSCRIPTEN_KEEPALIVE int web_image_decoded(const char* name, int name_length, int width, int height) {
    return run && run->image_fits(std::string(text_of(name, name_length)), platform::Size{width, height}) ? 1 : 0;
}

// The app's state, its elements and the sound now playing, as a script's shot writes them.
EMSCRIPTEN_KEEPALIVE const char* web_shot() { return run ? run->shot().c_str() : ""; }

}

int main() {
    run = std::make_unique<WebRun>(read_index());
    if (!run->start()) {
        run.reset();
        return 1;
    }
    return 0;
}
