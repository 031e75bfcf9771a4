// Runs the app on the SDL platform: interactive at a fixed 60 frames a second,
// or driven by a script, as fast as frames can be computed or in real time.
#pragma once

#include <string>

#include "app/script.h"
#include "content/content_pack.h"
#include "content/rules.h"
#include "platform/sdl/sdl_renderer.h"

namespace app {

// Every line the app prints starts so.
inline constexpr const char* message_prefix = "hadith-reader: ";

struct RunOptions {
    std::string content_dir;
    // Where data.ini lives; empty for the system's per-user preference folder.
    std::string data_dir;
    bool fullscreen = false;
    bool scripted = false;
    std::string script_name;  // for messages
    Script script;
    // The script played through the interactive loop at 60 steps a second.
    bool realtime = false;
    // A scripted run answers the desktop's media controls too (an
    // interactive run always does).
    bool media_controls = false;
    // A scripted run offers the screen reader the app's tree too (an
    // interactive run always does).
    bool accessibility = false;
    // The app's version, as the screen reader is told it.
    std::string version;
    // Every step runs, also while nothing can change (for comparing runs).
    bool every_step = false;
    // One line a frame is written here when not empty.
    std::string frame_log;
    std::string shots_dir = ".";
    // Empty takes the content pack's address (contact.txt).
    std::string contact_url;
    int window_width = content::screen_width;
    int window_height = content::screen_height;
    // False when the size is the default, which shrinks to fit the display.
    bool window_size_given = false;
};

// Returns the process exit code; every failure has printed one line.
int run_sdl_app(const RunOptions& options);

// What the SDL renderer draws from the pack: an image the pack finds no size
// for is missing (the pack has said so) or has none by design; it draws
// nothing and is not looked for again.
platform::sdl::DrawingAssets drawing_assets(const content::ContentPack& pack);

}  // namespace app
