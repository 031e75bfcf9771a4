// The app's entry point: reads the command line and starts the SDL platform.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/content_check.h"
#include "app/sdl_app.h"
#include "platform/url_check.h"


#ifndef HADITH_DEFAULT_CONTENT
// Used when the build sets no path of its own. Being relative, it is looked up from the folder the
// app is started in.
#define HADITH_DEFAULT_CONTENT "demo-content"
#endif

namespace {

constexpr const char* prefix = "hadith-reader: ";

constexpr const char* usage =
    "usage: hadith-reader [--content DIR] [--data-dir DIR] [--fullscreen] [--script FILE [--realtime]]\n"
    "                     [--shots DIR] [--frame-log FILE] [--contact-url URL] [--size WxH] [--help]\n"
    "       hadith-reader --check-content DIR\n"
    "\n"
    "  --content DIR        the content pack (default: the demo pack built with the app)\n"
    "  --data-dir DIR       where data.ini is kept (default: the per-user preference folder)\n"
    "  --fullscreen         run full screen\n"
    "  --script FILE        play the commands of FILE as fast as frames can be computed, then end\n"
    "  --realtime           play the script at 60 steps a second in the window a user sees\n"
    "  --shots DIR          where a script's shots go (default: the current folder)\n"
    "  --frame-log FILE     write one line a frame: step and draw time, present, images loaded\n"
    "  --contact-url URL    the https address the contact screen opens\n"
    "  --size WxH           the window's size on the desktop (default 720x1280, smaller on a small display)\n"
    "  --check-content DIR  check a content pack, list its problems and end\n"
    "  --help               show this text\n";

// The error_code form does not throw: a missing path, or one that cannot be examined, simply
// counts as no directory, so callers can print their own message.
bool is_directory(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// The demo pack beside the binary, else the one the build made.
std::string default_content() {
    // SDL hands over a string that ends in a separator, so the folder's name is joined on
    // directly. It may be null, and then the built-in path is used; otherwise it must be freed
    // with SDL_free, which is why it is copied first.
    if (char* base = SDL_GetBasePath()) {
        std::string beside = std::string(base) + "demo-content";
        SDL_free(base);
        if (is_directory(beside)) return beside;
    }
    return HADITH_DEFAULT_CONTENT;
}

// The first 'x' parts the two numbers, so 720x1280 gives w = 720 and h = 1280; a second 'x', a
// sign or a space fails the digit test. Both outputs are written before the range check, so on
// false they may hold refused values.
bool parse_size(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    // Eleven characters fit the largest size, 16384x16384. The cap also leaves at most nine digits
    // for one side, which fit an int, so atoi cannot overflow.
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || text.size() > 11) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    }
    w = std::atoi(text.substr(0, x).c_str());
    h = std::atoi(text.substr(x + 1).c_str());
    return w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    // One byte over the cap is enough to refuse the file as too large.
    std::vector<char> buf(app::max_script_bytes + 1);
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    // A file shorter than the buffer ends the read with the eof and fail bits set, which is the
    // usual case; the bad bit is what tells a read error.
    if (in.bad()) return false;
    out.assign(buf.data(), static_cast<std::size_t>(in.gcount()));
    return true;
}

// Returns the exit status, so that main can report and leave in one statement.
int usage_error(const std::string& message) {
    std::cerr << prefix << message << " (see --help)\n";
    return 2;
}

}  // namespace

// Exit status 2 stands for a bad command line or script and 1 for an unusable content folder; a
// content check or a run of the app gives its own.
int main(int argc, char** argv) {
    app::RunOptions o;
    std::string content, script_path, check_dir;
    bool check = false;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // Whatever follows is taken as it is: "--content --fullscreen" names a folder called
        // --fullscreen.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return 0;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--content") {
            if (!value(content)) return usage_error("--content needs a folder");
        } else if (a == "--data-dir") {
            if (!value(o.data_dir) || o.data_dir.empty()) return usage_error("--data-dir needs a folder");
        } else if (a == "--script") {
            if (!value(script_path)) return usage_error("--script needs a file");
        } else if (a == "--realtime") {
            o.realtime = true;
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
            o.window_size_given = true;
        } else if (a == "--check-content") {
            if (!value(check_dir)) return usage_error("--check-content needs a folder");
            check = true;
        } else {
            return usage_error("unknown option '" + app::shown_word(a) + "'");
        }
    }

    // Decided after the loop, so options may come in any order; a content check goes ahead of the
    // script and window options.
    if (check) return app::check_content(check_dir, std::cout);
    if (o.realtime && script_path.empty()) return usage_error("--realtime needs --script FILE");

    if (!script_path.empty()) {
        std::string text, error;
        if (!read_file(script_path, text)) {
            std::cerr << prefix << "cannot read script '" << script_path << "'\n";
            return 2;
        }
        // The whole script is parsed before the app starts, so a mistake in its last line is
        // reported before its first command runs.
        if (!app::parse_script(text, o.script, error)) {
            std::cerr << prefix << "script " << script_path << ": " << error << "\n";
            return 2;
        }
        o.scripted = true;
        o.script_name = script_path;
        if (!is_directory(o.shots_dir)) {
            std::cerr << prefix << "shots folder '" << o.shots_dir << "' does not exist\n";
            return 2;
        }
    }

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
