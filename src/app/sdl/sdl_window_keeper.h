// The desktop window kept between runs: opened as the last run left it,
// fitted to the displays there are now (--size and --fullscreen win over the
// saved size and state), followed while the app runs, and written to its
// file in the data folder once a change has settled, and at exit.
#pragma once

#include <optional>
#include <string>

#include <SDL.h>

#include "app/sdl/sdl_app.h"
#include "app/window_state.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/sdl_window_watch.h"

namespace app {

// A moved or resized window is written once it has kept still this long:
// a drag or a resize sends many changes.
constexpr Uint64 window_settle_ms = 1000;

class WindowKeeper {
public:
    explicit WindowKeeper(const std::string& data_dir) : file_(data_dir + "/" + window_state_file) {}

    // Puts the saved place into the window's options; a file that is there
    // but unusable is told in one line on stderr and leaves them as they are.
    void restore(const RunOptions& run, platform::sdl::WindowOptions& options);
    // Follows the window opened with `options`.
    void watch(SDL_Window* window, const platform::sdl::WindowOptions& options);

    void handle(const SDL_Event& event);
    void toggle_full_screen();
    // Writes a change of the window's place that has settled, or at exit any change.
    void save(bool at_exit);
    // Milliseconds until a change not yet written will have settled (0 when
    // it has); none when there is nothing to write.
    std::optional<double> save_due_in_ms() const;

private:
    WindowStateFile file_;
    std::optional<platform::sdl::WindowWatch> watch_;
};

}  // namespace app
