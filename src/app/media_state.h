// What the desktop's media controls show of the app: the hadith reciting or
// paused, the edition's name, whether it plays, and which of the bar's
// player controls would act now.
#pragma once

#include <string>

#include "app/app.h"
#include "platform/system.h"

namespace app {

// The name the media controls give the app, and its edition's name when the
// pack names none.
inline constexpr const char* app_display_name = platform::app_name;

struct MediaState {
    enum class Status { stopped, playing, paused };
    Status status = Status::stopped;
    // The hadith's title on one line and the edition's name; the title is
    // empty while stopped.
    std::string title;
    std::string edition;
    // The hadith reciting or paused, 0 while stopped.
    int hadith = 0;
    // Whether the bar's play (or resume), pause, stop, previous and next
    // segment controls are active.
    bool can_play = false;
    bool can_pause = false;
    bool can_stop = false;
    bool can_previous = false;
    bool can_next = false;

    bool operator==(const MediaState& o) const;
    bool operator!=(const MediaState& o) const { return !(*this == o); }
};

// The media state of the app after its last step.
MediaState media_state(App& app, const content::ContentPack& pack);

}  // namespace app
