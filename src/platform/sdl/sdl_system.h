// SDL system services: keep the display awake, open a checked web address, end the app.
// Implements: all of SystemServices. Scripted runs record addresses instead of
// opening a browser, so a test never starts one.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

namespace platform::sdl {

class SdlSystem : public SystemServices {
public:
    explicit SdlSystem(bool open_browser) : open_browser_(open_browser) {}

    void keep_display_awake() override;
    // Refuses any address that url_is_safe() rejects; then hands it to the
    // system without a shell.
    bool open_url(const std::string& url) override;
    void quit() override { quit_ = true; }
    bool quit_requested() const override { return quit_; }

    bool kept_awake() const { return kept_awake_; }
    const std::vector<std::string>& opened_urls() const { return opened_urls_; }

private:
    bool open_browser_;
    bool quit_ = false;
    bool kept_awake_ = false;
    std::vector<std::string> opened_urls_;
};

}  // namespace platform::sdl
