#include "app/sdl/sdl_app.h"

#include <malloc.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "app/app.h"
#include "app/frame_log.h"
#include "app/sdl/sdl_accessibility.h"
#include "app/sdl/sdl_loop.h"
#include "app/sdl/sdl_media_controls.h"
#include "app/sdl/sdl_quiet_alsa.h"
#include "app/sdl/sdl_stop_signal.h"
#include "app/sdl/sound_length.h"
#include "app/sdl/sdl_window_keeper.h"
#include "base/regular_file.h"
#include "content/content_pack.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_system.h"
#include "platform/sdl/sdl_window.h"

namespace app {

namespace {

constexpr const char* prefix = message_prefix;

// SDL and its three helper libraries, closed again in reverse order.
class SdlLibraries {
public:
    ~SdlLibraries() {
        if (mixer_) Mix_CloseAudio();
        Mix_Quit();
        if (ttf_) TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }

    bool start_video(std::string& error) {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = SDL_GetError();
            return false;
        }
        return true;
    }

    // False (with the reason) when there is no usable audio device.
    bool start_audio(std::string& error) {
        // The app says a missing device in one line of its own.
        quiet_alsa_messages();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
            error = Mix_GetError();
            return false;
        }
        mixer_ = true;
        audio_device_ = platform::sdl::mixer_device();
        return true;
    }
    // The mixer's device, 0 when it is not known.
    SDL_AudioDeviceID audio_device() const { return audio_device_; }

    bool start_images_and_text(std::string& error) {
        IMG_Init(IMG_INIT_PNG);
        if (TTF_Init() != 0) {
            error = TTF_GetError();
            return false;
        }
        ttf_ = true;
        return true;
    }

private:
    bool mixer_ = false;
    bool ttf_ = false;
    SDL_AudioDeviceID audio_device_ = 0;
};

// The data folder: the one asked for (made when missing), or SDL's per-user
// preference folder.
bool choose_data_dir(const RunOptions& o, std::string& dir, std::string& error) {
    if (!o.data_dir.empty()) {
        std::error_code ec;
        if (std::filesystem::exists(o.data_dir, ec) && !std::filesystem::is_directory(o.data_dir, ec)) {
            error = "data folder '" + o.data_dir + "' is a file, not a folder";
            return false;
        }
        std::filesystem::create_directories(o.data_dir, ec);
        if (!std::filesystem::is_directory(o.data_dir, ec)) {
            error = "data folder '" + o.data_dir + "' cannot be made";
            return false;
        }
        dir = o.data_dir;
        return true;
    }
    char* pref = SDL_GetPrefPath("hadith-reader", "hadith-reader");
    if (!pref) {
        error = std::string("no folder for settings (") + SDL_GetError() + "); give one with --data-dir DIR";
        return false;
    }
    dir = pref;
    SDL_free(pref);
    return true;
}

class SdlScriptHost : public ScriptHost {
public:
    SdlScriptHost(App& app, SdlLoop& loop, platform::sdl::SdlRenderer& renderer, platform::sdl::SdlSound& sound,
                  platform::sdl::SdlSystem& system, WindowKeeper& window, std::string shots_dir)
        : app_(app),
          loop_(loop),
          renderer_(renderer),
          sound_(sound),
          system_(system),
          window_(window),
          shots_dir_(std::move(shots_dir)) {}

    App& app() override { return app_; }

    // The script is the only input: the window's own input is read and
    // dropped, but closing the window still ends the run.
    void frame() override {
        if (!loop_.wait_for_step(false)) system_.quit();
        loop_.run_step();
    }

    // A still app sleeps through a wait: its frames are counted, not run.
    void frames(int n) override {
        long left = n;
        while (left > 0 && !app_.quit_requested()) {
            if (loop_.asleep()) {
                bool keep_running = true;
                left -= loop_.sleep_through(left, false, keep_running);
                if (!keep_running) system_.quit();
                if (left == 0 || app_.quit_requested()) break;
            }
            frame();
            --left;
        }
    }

    bool shot(const std::string& name, std::string& error) override {
        const std::string base = shots_dir_ + "/" + name;
        // Draws the screen as it is now, after any screen change of the last frame.
        if (!renderer_.capture([this] { app_.scene().draw(); }, base + ".png", error)) return false;
        const platform::sdl::SoundRecord r = sound_.now_playing();
        const std::string json = shot_json(app_, SoundNow{r.playing, r.sound_id, r.looping, r.paused},
                                           SystemNow{system_.kept_awake(), system_.opened_urls()});
        // Only to a regular file, as the picture: a FIFO there would wait for a reader.
        base::RegularFile file = base::create_regular_file(base + ".json");
        std::FILE* out = file.release_as_stdio();
        const bool written = out && std::fwrite(json.data(), 1, json.size(), out) == json.size();
        const bool closed = out && std::fclose(out) == 0;
        if (!written || !closed) {
            const std::string why = out ? std::strerror(errno) : file.why_not_written();
            error = "cannot write " + base + ".json" + (why.empty() ? "" : ": " + why);
            return false;
        }
        return true;
    }

    bool toggle_full_screen(std::string&) override {
        window_.toggle_full_screen();
        return true;
    }

private:
    App& app_;
    SdlLoop& loop_;
    platform::sdl::SdlRenderer& renderer_;
    platform::sdl::SdlSound& sound_;
    platform::sdl::SdlSystem& system_;
    WindowKeeper& window_;
    std::string shots_dir_;
};

}  // namespace

platform::sdl::DrawingAssets drawing_assets(const content::ContentPack& pack) {
    return {[&pack](const std::string& image) {
                return pack.found_image_size(image) ? pack.image_path(image) : std::string();
            },
            [&pack](const std::string& image) { return pack.found_image_size(image); },
            pack.font_path(platform::Font::heading), pack.font_path(platform::Font::small)};
}

int run_sdl_app(const RunOptions& o) {
#ifdef __GLIBC__
    // Decoded pages (megabytes each) come and go all the time: each gets a
    // mapping of its own, returned to the system when freed, so that the
    // heap does not keep the memory of pages long gone. Smaller blocks (the
    // scratch surfaces of scaled drawing among them) stay on the heap.
    mallopt(M_MMAP_THRESHOLD, 2 << 20);
#endif
    std::string error;
    // Before a window opens: a frame log that cannot be written refuses the
    // run at once, as the log is what such a run is for.
    FrameLog log;
    if (!o.frame_log.empty() && !log.open(o.frame_log, error)) {
        std::cerr << prefix << error << "\n";
        return 1;
    }
    SdlLibraries sdl;
    // Touch is read from finger events; mouse events are not made into touches.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // On Android the back button reaches the app as a key instead of closing it.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The logical screen is portrait; phones keep it that way.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (!sdl.start_video(error)) {
        std::cerr << prefix << "no display: " << error << "\n";
        return 1;
    }
    const StopSignalWatch stop_signals;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!o.scripted && (driver == "offscreen" || driver == "dummy")) {
        std::cerr << prefix << "no display (video driver '" << driver << "'); only a --script run works without one\n";
        return 1;
    }

    std::string data_dir;
    if (!choose_data_dir(o, data_dir, error)) {
        std::cerr << prefix << error << "\n";
        return 1;
    }

    bool audible = true;
    if (!sdl.start_audio(error)) {
        std::cerr << prefix << "no audio device (" << error << "); running without sound\n";
        audible = false;
    }
    if (!sdl.start_images_and_text(error)) {
        std::cerr << prefix << "cannot start text drawing: " << error << "\n";
        return 1;
    }

    content::ContentPack pack(o.content_dir);
    pack.read_image_sizes_ahead();
    // A menu without a single element leaves nothing to touch, not even a way out.
    const scene::Layout* menu = pack.layout("menu");
    if (!menu || menu->entries.empty()) {
        std::cerr << prefix << "content folder '" << o.content_dir
                  << "' is unusable: layouts/menu.layout holds no element\n";
        return 1;
    }

    platform::sdl::WindowOptions wo(content::screen_width, content::screen_height);
    wo.width = o.window_width;
    wo.height = o.window_height;
    // A scripted run keeps the logical size, so its shots are drawn pixel for
    // pixel; one played in real time opens the window a user would see.
    wo.fit_display = !o.window_size_given && (!o.scripted || o.realtime);
    wo.fullscreen = o.fullscreen;
    wo.vsync = !o.scripted || o.realtime;
    WindowKeeper kept(data_dir);
    kept.restore(o, wo);
    platform::sdl::SdlWindow window;
    if (!window.open(wo, error)) {
        std::cerr << prefix << error << "\n";
        return 1;
    }
    kept.watch(window.window(), wo);

    const platform::sdl::DrawingAssets assets = drawing_assets(pack);
    platform::sdl::SdlRenderer renderer(window.renderer(), assets, wo.logical_width, wo.logical_height);
    // A sound is played only when its header keeps the bounds the checker
    // holds it to; one that does not is said once and stays silent.
    std::map<int, std::string> playable;
    const content::Catalogue& catalogue = pack.catalogue();
    platform::sdl::SdlSound sound(
        [&pack, &playable, &catalogue](int id) {
            auto known = playable.find(id);
            if (known != playable.end()) return known->second;
            std::string path = pack.sound_path(id);
            if (!path.empty()) {
                const std::string problem = check_sound_header(path, container_of(path), longest_sound_seconds(catalogue, id));
                if (!problem.empty()) {
                    pack.report_problem(path.substr(pack.root().size() + 1) + ": " + problem + "; not played");
                    path.clear();
                }
            }
            return playable.emplace(id, path).first->second;
        },
        audible, sdl.audio_device());
    platform::sdl::SdlSystem system(!o.scripted);
    platform::sdl::SdlInput input(window.renderer());

    AppOptions ao;
    if (!o.contact_url.empty()) ao.contact_url = o.contact_url;
    ao.screen_width = wo.logical_width;
    ao.screen_height = wo.logical_height;
    App app(pack, data_dir + "/data.ini", renderer, sound, system, ao);
    app.start();
    if (!pack.problems().empty()) {
        std::cerr << prefix << "the content pack has " << pack.problems().size()
                  << " problem(s), listed above; the app runs without those assets\n";
    }

    // Interactive and --realtime runs keep real time: 60 steps a second.
    SdlLoop::Options lo;
    lo.paced = !o.scripted || o.realtime;
    lo.sleeps = !o.every_step;
    lo.log = log.is_open() ? &log : nullptr;
    lo.sound = &sound;
    // Without a session bus there are no media controls, and nothing is said.
    std::unique_ptr<MediaControls> media;
    if (!o.scripted || o.media_controls) {
        media = MediaControls::start(error);
        if (!error.empty()) std::cerr << prefix << "no media controls: " << error << "\n";
    }
    lo.media = media.get();
    // Without an accessibility bus nothing is offered, and nothing is said.
    std::unique_ptr<Accessibility> accessibility;
    if (!o.scripted || o.accessibility) accessibility = Accessibility::start(o.version);
    lo.accessibility = accessibility.get();
    SdlLoop loop(app, pack, input, renderer, kept, lo);
    if (!o.scripted) {
        while (!app.quit_requested() && loop.wait_for_step(true)) loop.run_step();
    } else {
        SdlScriptHost host(app, loop, renderer, sound, system, kept, o.shots_dir);
        int stopped_at = 0;
        const bool script_ok = run_script(o.script, host, error, &stopped_at);
        if (!script_ok) {
            kept.save(true);
            std::cerr << prefix << "script " << o.script_name << ": " << error << "\n";
            return 1;
        }
        // Told to stop from outside, the run did not do what its script says.
        if (const int signal = StopSignalWatch::received(); signal != 0 && stopped_at > 0) {
            kept.save(true);
            std::cerr << prefix << "script " << o.script_name << ": stopped by " << stop_signal_name(signal)
                      << " at line " << stopped_at << ", before its end\n";
            return 128 + signal;
        }
    }
    kept.save(true);
    if (log.is_open() && !log.close()) {
        std::cerr << prefix << "cannot write the frame log '" << o.frame_log << "'\n";
        return 1;
    }
    return 0;
}

}  // namespace app
