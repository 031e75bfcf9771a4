// The browser's services: the screen kept on with a wake lock, a web address
// opened in a new tab after the same check as on the desktop, and the end of
// the app (the page says it has closed).
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

namespace platform::web {

class WebSystem : public SystemServices {
public:
    void keep_display_awake() override;
    bool open_url(const std::string& url) override;
    void quit() override;
    bool quit_requested() const override { return quit_; }

    bool kept_awake() const { return kept_awake_; }
    const std::vector<std::string>& opened_urls() const { return opened_urls_; }

private:
    bool quit_ = false;
    bool kept_awake_ = false;
    std::vector<std::string> opened_urls_;
};

}  // namespace platform::web
