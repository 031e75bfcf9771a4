// The desktop's media controls: a media-player service on the session bus,
// in the standard desktop interface, which shows what the app recites and
// hands the controls' commands to the run loop. Its bus runs on a thread of
// its own; a command reaches the loop as an SDL user event, which also wakes
// a sleeping loop, and becomes the key of the bar control it names. Nothing
// else in the app sees the bus.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "app/media_state.h"
#include "platform/input.h"

namespace app {

class MediaControls {
public:
    // The service on the session bus. None without a session bus (no
    // address), quietly: the app runs as it would without it. A bus that is
    // named but cannot be reached gives none too, with `error` saying why.
    static std::unique_ptr<MediaControls> start(std::string& error);
    ~MediaControls();
    MediaControls(const MediaControls&) = delete;
    MediaControls& operator=(const MediaControls&) = delete;

    // The app's state after a step, handed over when it changed; the
    // desktop is told what changed.
    void show(const MediaState& state);
    // The control a command event of this service names; none for any other event.
    std::optional<platform::Key> command(const SDL_Event& e) const;
    // The bus name the service owns.
    const std::string& bus_name() const;

    struct Service;

private:
    explicit MediaControls(std::unique_ptr<Service> service);
    std::unique_ptr<Service> service_;
};

}  // namespace app
