/*
 * Finds the session bus from the environment without starting one, and runs a GLib main loop on
 * its own thread until it is stopped.
 */
#include "app/sdl/sdl_session_bus.h"

#include <gio/gio.h>

namespace app {

std::string session_bus_address() {
    const char* given = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (given && *given) return given;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return "";
    const std::string socket = std::string(runtime) + "/bus";
    if (!g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) return "";
    // Characters such as a comma have a meaning in a bus address and must be escaped; a runtime
    // directory of /run/user/1000 gives unix:path=/run/user/1000/bus.
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    const std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

BusThread::BusThread() : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {}

BusThread::~BusThread() {
    stop();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void BusThread::start(std::function<void()> body) {
    thread_ = std::thread([this, body = std::move(body)] {
        g_main_context_push_thread_default(context_);
        body();
        g_main_context_pop_thread_default(context_);
    });
}

void BusThread::stop() {
    // Never started or already joined, there is nothing to end, so the destructor may call this
    // again after an owner's own stop.
    if (!thread_.joinable()) return;
    g_main_context_invoke(
        context_,
        [](gpointer l) {
            g_main_loop_quit(static_cast<GMainLoop*>(l));
            return G_SOURCE_REMOVE;
        },
        loop_);
    thread_.join();
}

}  // namespace app
