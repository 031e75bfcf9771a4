// The app's entry point: reads the command line and starts the SDL platform.
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "app/sdl/content_check.h"
#include "app/sdl/sdl_app.h"
#include "app/window_state.h"
#include "base/number.h"
#include "base/text_file.h"
#include "platform/sdl/sdl_base_path.h"
#include "platform/url_check.h"


#ifndef HADITH_DEFAULT_CONTENT
// Reached when default_content finds no pack beside the binary. As a relative path it is looked up
// from the current folder, unless the build defines another value.
#define HADITH_DEFAULT_CONTENT "demo-content"
#endif

#ifndef HADITH_VERSION
#define HADITH_VERSION "unknown"
#endif

namespace {

constexpr const char* prefix = app::message_prefix;

constexpr const char* usage =
    "usage: hadith-reader [--content DIR] [--data-dir DIR] [--fullscreen]\n"
    "                     [--script FILE [--realtime] [--media-controls] [--accessibility]]\n"
    "                     [--shots DIR] [--frame-log FILE] [--every-step] [--contact-url URL] [--size WxH]\n"
    "                     [--help] [--version]\n"
    "       hadith-reader --check-content DIR\n"
    "\n"
    "  --content DIR        the content pack (default: the installed demo pack, else the build's)\n"
    "  --data-dir DIR       where data.ini and window.ini are kept (default: the per-user preference folder)\n"
    "  --fullscreen         run full screen (default: as the last run left the window)\n"
    "  --script FILE        play the commands of FILE as fast as frames can be computed, then end\n"
    "  --realtime           play the script at 60 steps a second in the window a user sees\n"
    "  --media-controls     answer the desktop's media controls in a script's run too (an interactive run\n"
    "                       always does, when there is a session bus)\n"
    "  --accessibility      offer the desktop's screen reader what the app shows in a script's run too (an\n"
    "                       interactive run always does, when the desktop has an accessibility bus)\n"
    "  --shots DIR          where a script's shots go (default: the current folder)\n"
    "  --frame-log FILE     write one line a frame: step and draw time, present, images loaded\n"
    "  --every-step         run every step, also while nothing on the screen can change (which is otherwise\n"
    "                       slept through, its steps counted)\n"
    "  --contact-url URL    the https address the contact screen opens (default: the content pack's)\n"
    "  --size WxH           the window's size on the desktop (default: as the last run left it, else 720x1280,\n"
    "                       smaller on a small display)\n"
    "  --check-content DIR  check a content pack, list its problems and end\n"
    "  --help               show this text\n"
    "  --version            show the version\n";

// The error_code overload makes a path that cannot be examined count as no folder instead of
// throwing; the error itself is dropped.
bool is_directory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// The installed demo pack (bin/../share/...), the one beside the binary in
// its build folder, else the one the build made.
std::string default_content() {
    // The installed candidate is in the list when the build defines HADITH_INSTALLED_CONTENT;
    // without it the search has the one name demo-content. An empty result means that nothing was
    // found.
    std::string found = platform::sdl::find_beside_binary(
        {
#ifdef HADITH_INSTALLED_CONTENT
            HADITH_INSTALLED_CONTENT,
#endif
            "demo-content"},
        platform::sdl::PathKind::folder);
    return found.empty() ? HADITH_DEFAULT_CONTENT : found;
}

// The window's size on the desktop, from WxH.

bool parse_size(const std::string& text, int& w, int& h) {
    // Splits at the first lowercase x, so 720x1280 gives 720 and 1280, while 720X1280 has no x and
    // is refused. Both sides get the same bounds. w may already be set when the height is refused,
    // so a caller must not use either number after false.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return base::parse_number(std::string_view(text).substr(0, x), app::min_window_side, app::max_window_side, w) &&
           base::parse_number(std::string_view(text).substr(x + 1), app::min_window_side, app::max_window_side, h);
}

// Exit code 2 stands for a wrong command line or script; main gives 1 for an unusable content
// folder.
int usage_error(const std::string& message) {
    std::cerr << prefix << message << " (see --help)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    app::RunOptions o;
    o.version = HADITH_VERSION;
    std::string content, script_path, check_dir;
    bool check = false;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands, even one that starts with dashes, and moves i past
        // it so that the loop does not read it as an option. At the end of the line it returns
        // false and leaves out alone. The reference a still names the option itself after i has
        // moved.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // Help and version end the run where they stand: options after them are not looked at, but
        // a wrong one before them has already ended it.
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return 0;
        } else if (a == "--version") {
            std::cout << "hadith-reader " << HADITH_VERSION << "\n";
            return 0;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--content") {
            // An empty folder passes here and counts as not given, so the default pack is used;
            // --data-dir, --shots and --frame-log refuse an empty value.
            if (!value(content)) return usage_error("--content needs a folder");
        } else if (a == "--data-dir") {
            if (!value(o.data_dir) || o.data_dir.empty()) return usage_error("--data-dir needs a folder");
        } else if (a == "--script") {
            if (!value(script_path)) return usage_error("--script needs a file");
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--media-controls") {
            o.media_controls = true;
        } else if (a == "--accessibility") {
            o.accessibility = true;
        } else if (a == "--every-step") {
            o.every_step = true;
        } else if (a == "--frame-log") {
            if (!value(o.frame_log) || o.frame_log.empty()) return usage_error("--frame-log needs a file");
        } else if (a == "--shots") {
            if (!value(o.shots_dir) || o.shots_dir.empty()) return usage_error("--shots needs a folder");
        } else if (a == "--contact-url") {
            if (!value(o.contact_url)) return usage_error("--contact-url needs an address");
            if (!platform::url_is_safe(o.contact_url)) {
                std::cerr << prefix << "--contact-url must be https://host[:port][/path] in plain ASCII\n";
                return 2;
            }
        } else if (a == "--size") {
            std::string size;
            if (!value(size) || !parse_size(size, o.window_width, o.window_height)) {
                return usage_error("--size needs WxH, such as 720x1280");
            }
            // Kept apart from the size itself, so that a size asked for can be told from one that
            // was already in the options.
            o.window_size_given = true;
        } else if (a == "--check-content") {
            if (!value(check_dir)) return usage_error("--check-content needs a folder");
            check = true;
        } else {
            return usage_error("unknown option '" + app::shown_word(a) + "'");
        }
    }

    // Comes after the whole command line is read, so a wrong option still gives a usage error, but
    // before the rules on scripts: --check-content DIR --realtime simply checks the pack.
    if (check) return app::check_content(check_dir, std::cout);
    // These three change a script's run only. They are tested after the loop so that the order on
    // the command line does not matter: --realtime --script FILE is accepted.
    if (o.realtime && script_path.empty()) return usage_error("--realtime needs --script FILE");
    if (o.media_controls && script_path.empty()) return usage_error("--media-controls needs --script FILE");
    if (o.accessibility && script_path.empty()) return usage_error("--accessibility needs --script FILE");

    if (!script_path.empty()) {
        const base::TextFile file = base::read_text_file(script_path, app::max_script_bytes);
        // Told apart from the other failures first, because the message below would say that the
        // file cannot be read.
        if (file.status == base::TextFile::Status::too_large) {
            std::cerr << prefix << "script " << script_path << ": " << file.problem() << "\n";
            return 2;
        }
        if (!file.read()) {
            std::cerr << prefix << "cannot read script '" << script_path << "' (" << file.problem() << ")\n";
            return 2;
        }
        std::string error;
        if (!app::parse_script(file.text, o.script, error)) {
            std::cerr << prefix << "script " << script_path << ": " << error << "\n";
            return 2;
        }
        // Set only once the script has been read and parsed, so scripted means that o.script holds
        // its commands.
        o.scripted = true;
        o.script_name = script_path;
        // Tested before anything is started, so a wrong folder ends the run at once and not at the
        // script's first shot.
        if (!is_directory(o.shots_dir)) {
            std::cerr << prefix << "shots folder '" << o.shots_dir << "' does not exist\n";
            return 2;
        }
    }

    // The default is searched for only when no folder was given; a given folder that turns out
    // unusable is an error and does not fall back to it.
    o.content_dir = content.empty() ? default_content() : content;
    std::error_code ec;
    const bool has_menu = std::filesystem::is_regular_file(o.content_dir + "/layouts/menu.layout", ec);
    if (!is_directory(o.content_dir) || !has_menu) {
        std::cerr << prefix << "content folder '" << o.content_dir
                  << "' is missing or unusable (it needs layouts/menu.layout)\n";
        return 1;
    }
    return app::run_sdl_app(o);
}
