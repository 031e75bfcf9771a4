// The desktop session's bus, which the media controls are offered on and the
// accessibility bus is asked for, and the thread each of them answers on.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include <glib.h>

namespace app {

// The session bus's address, empty when there is none: the address the
// session gives, else the per-user bus where the system keeps one. Never
// one started for the app.
std::string session_bus_address();

// A GLib main loop of a context of its own on a thread of its own, where a
// bus's calls to the app are answered.
class BusThread {
public:
    BusThread();
    // Ends the thread (stop), then lets the loop and its context go.
    ~BusThread();
    BusThread(const BusThread&) = delete;
    BusThread& operator=(const BusThread&) = delete;

    GMainContext* context() const { return context_; }
    GMainLoop* loop() const { return loop_; }
    // Runs `body` on the thread, the context its thread-default one (so that
    // what it registers is answered there); the body runs the loop (run).
    void start(std::function<void()> body);
    // On the thread: runs the loop until it is quit.
    void run() { g_main_loop_run(loop_); }
    // Quits the loop through its own context, so that a loop not yet
    // running still ends as soon as it runs, and waits for the thread.
    void stop();

private:
    GMainContext* context_;
    GMainLoop* loop_;
    std::thread thread_;
};

}  // namespace app
