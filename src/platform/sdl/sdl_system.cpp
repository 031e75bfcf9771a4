/*
 * An address is checked, then recorded, and only then handed to SDL, so the record also holds
 * addresses SDL failed to open.
 */
#include "platform/sdl/sdl_system.h"

#include <SDL.h>

#include "platform/url_check.h"

namespace platform::sdl {

void SdlSystem::keep_display_awake() {
    SDL_DisableScreenSaver();
    kept_awake_ = true;
}

bool SdlSystem::open_url(const std::string& url) {
    if (!url_is_safe(url)) return false;
    opened_urls_.push_back(url);
    if (!open_browser_) return true;
    return SDL_OpenURL(url.c_str()) == 0;
}

}  // namespace platform::sdl
