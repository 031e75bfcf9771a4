// A new platform's system services, to fill in.
// Implements: the end of the app. Lacks: keeping the display on, opening a link.
#pragma once

#include <string>

#include "platform/system.h"
#include "platform/url_check.h"

namespace platform::template_backend {

class TemplateSystem : public SystemServices {
public:
    // Keep the display on for the rest of the run (a reader is read, not touched).
    void keep_display_awake() override {}
    // Hand the address to the system's browser after the same check as every
    // platform (platform/url_check.h); false when it is refused or nothing opened.
    bool open_url(const std::string& url) override {
        if (!url_is_safe(url)) return false;
        // Open it here, and say whether it opened.
        return false;
    }
    // End the app once the current frame is over (a phone's system may refuse:
    // then show that it has closed).
    void quit() override { quit_ = true; }
    bool quit_requested() const override { return quit_; }

private:
    bool quit_ = false;
};

}  // namespace platform::template_backend
