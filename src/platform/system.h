// Operating-system services the app asks for.
#pragma once

#include <string>

namespace platform {

// The app's name, as its window, the media controls and a screen reader give it.
inline constexpr const char* app_name = "Hadith Reader";

class SystemServices {
public:
    virtual ~SystemServices() = default;

    // Switches the display's power saving off for the rest of the run.
    virtual void keep_display_awake() = 0;
    // Hands a web address to the system's browser; false if it was refused.
    virtual bool open_url(const std::string& url) = 0;
    // Asks the app to end once the current frame is over.
    virtual void quit() = 0;
    virtual bool quit_requested() const = 0;
};

}  // namespace platform
