#include "app/sdl/sdl_stop_signal.h"

#include <csignal>

namespace app {

namespace {

constexpr int watched[] = {SIGTERM, SIGINT};
volatile std::sig_atomic_t received_signal = 0;
struct sigaction before[2];

// Notes the signal, then does what was done with it before: SDL's handler
// (a quit event), or, where SDL installed none, the default (the process ends).
void note_then_pass_on(int signal) {
    for (int i = 0; i < 2; ++i) {
        if (watched[i] != signal) continue;
        const struct sigaction& was = before[i];
        if (!(was.sa_flags & SA_SIGINFO) && was.sa_handler == SIG_IGN) return;
        received_signal = signal;
        if (was.sa_flags & SA_SIGINFO) {
            was.sa_sigaction(signal, nullptr, nullptr);
        } else if (was.sa_handler == SIG_DFL) {
            ::signal(signal, SIG_DFL);
            ::raise(signal);
        } else {
            was.sa_handler(signal);
        }
    }
}

}  // namespace

StopSignalWatch::StopSignalWatch() {
    received_signal = 0;
    for (int i = 0; i < 2; ++i) {
        struct sigaction action {};
        action.sa_handler = note_then_pass_on;
        sigemptyset(&action.sa_mask);
        ::sigaction(watched[i], &action, &before[i]);
    }
}

StopSignalWatch::~StopSignalWatch() {
    for (int i = 0; i < 2; ++i) ::sigaction(watched[i], &before[i], nullptr);
}

int StopSignalWatch::received() { return received_signal; }

const char* stop_signal_name(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    }
    return "a signal";
}

}  // namespace app
