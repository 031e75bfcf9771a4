#include "app/sdl/sdl_window_keeper.h"

#include <iostream>

namespace app {

namespace {

// Phones and tablets always run full screen: there is no window to keep.
#if defined(__ANDROID__) || defined(__IPHONEOS__)
constexpr bool keeps_window = false;
#else
constexpr bool keeps_window = true;
#endif

}  // namespace

void WindowKeeper::restore(const RunOptions& run, platform::sdl::WindowOptions& o) {
    if (!keeps_window) return;
    std::string problem;
    const std::optional<platform::WindowPlace> saved = file_.load(problem);
    if (!problem.empty()) std::cerr << message_prefix << problem << "\n";
    if (!saved) return;
    platform::WindowPlace place = *saved;
    if (run.window_size_given) {
        place.width = run.window_width;
        place.height = run.window_height;
    }
    // A scripted run keeps the size it is given or finds saved, as it keeps
    // the logical size without one, so that its shots are drawn pixel for pixel.
    const bool keep_size = run.window_size_given || run.scripted;
    place = platform::fit_to_displays(place, platform::sdl::usable_display_bounds(), keep_size);
    o.x = place.x;
    o.y = place.y;
    o.width = place.width;
    o.height = place.height;
    o.fit_display = false;
    o.fullscreen = o.fullscreen || place.full_screen;
    o.maximized = place.maximized;
}

void WindowKeeper::watch(SDL_Window* window, const platform::sdl::WindowOptions& o) {
    if (!keeps_window) return;
    platform::WindowPlace opened{o.x, o.y, 0, 0, o.fullscreen, o.maximized};
    platform::sdl::desktop_size(o, opened.width, opened.height);
    watch_.emplace(window, opened);
    file_.opened_as(watch_->place());
}

void WindowKeeper::handle(const SDL_Event& e) {
    if (watch_) watch_->handle(e);
}

void WindowKeeper::toggle_full_screen() {
    if (watch_) watch_->toggle_full_screen();
}

std::optional<double> WindowKeeper::save_due_in_ms() const {
    if (!watch_ || !file_.differs(watch_->place())) return std::nullopt;
    const Uint64 settled = watch_->changed_at() + window_settle_ms, now = SDL_GetTicks64();
    return settled > now ? static_cast<double>(settled - now) : 0.0;
}

void WindowKeeper::save(bool at_exit) {
    if (!watch_ || !file_.differs(watch_->place())) return;
    if (!at_exit && SDL_GetTicks64() - watch_->changed_at() < window_settle_ms) return;
    std::string problem;
    file_.save(watch_->place(), problem);
    if (!problem.empty()) std::cerr << message_prefix << problem << "\n";
}

}  // namespace app
