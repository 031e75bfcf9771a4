/*
 * Wake-lock and quit requests reach the page only the first time, while open_url() passes on every
 * address that meets the check.
 */
#include "platform/web/web_system.h"

#include "platform/url_check.h"
#include "platform/web/browser.h"

namespace platform::web {

void WebSystem::keep_display_awake() {
    if (!kept_awake_) web_keep_awake();
    kept_awake_ = true;
}

bool WebSystem::open_url(const std::string& url) {
    if (!url_is_safe(url)) return false;
    opened_urls_.push_back(url);
    return web_open_url(url.c_str()) != 0;
}

void WebSystem::quit() {
    if (!quit_) web_quit();
    quit_ = true;
}

}  // namespace platform::web
