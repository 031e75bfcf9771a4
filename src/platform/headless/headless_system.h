// Headless system services: records what the app asked of the system.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

namespace platform::headless {

class HeadlessSystem : public SystemServices {
public:
    void keep_display_awake() override { ++keep_awake_calls; }
    bool open_url(const std::string& url) override {
        opened_urls.push_back(url);
        return true;
    }
    void quit() override { quit_ = true; }
    bool quit_requested() const override { return quit_; }

    int keep_awake_calls = 0;
    std::vector<std::string> opened_urls;

private:
    bool quit_ = false;
};

}  // namespace platform::headless
