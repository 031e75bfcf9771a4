#include "app/sdl/sdl_quiet_alsa.h"

#include <dlfcn.h>

namespace app {

namespace {

// The shape of ALSA's error handler, snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);

extern "C" void say_nothing(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quiet_alsa_messages() {
    // Looked up at run time, as SDL does: a system without ALSA loses nothing.
    // The library stays loaded, so that the handler lasts while SDL uses it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(say_nothing);
}

}  // namespace app
