// Which signal asked the app to stop. SDL makes SIGTERM and SIGINT into a
// quit event, as closing the window is; a scripted run told to stop that way
// has not finished its script and must say so, so the signal is noted first.
#pragma once

namespace app {

class StopSignalWatch {
public:
    // Starts watching; SDL's own handlers must be in place already (after SDL_Init).
    StopSignalWatch();
    // Puts SDL's handlers back.
    ~StopSignalWatch();
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

    // The signal received (SIGTERM or SIGINT), or 0.
    static int received();
};

// "SIGTERM", "SIGINT", or "a signal".
const char* stop_signal_name(int signal);

}  // namespace app
