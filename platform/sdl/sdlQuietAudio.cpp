// Keeps the sound library's own error output off stderr: on a machine without a sound card ALSA
// prints about ten lines while SDL looks for a device, before the kit says in one line that the
// game runs silently and why (SDL's error text carries the reason).
#include <dlfcn.h>

#include "platform/sdl/sdlAudio.h"

namespace {

// ALSA's error handler type, declared here so that the kit needs neither its headers nor the
// library itself: SDL loads it only when it tries the ALSA driver.
extern "C" {
using alsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
}

}  // namespace

namespace sdlkit {

void quietSoundLibrary() {
    static void* const alsa = dlopen("libasound.so.2", RTLD_LAZY);  // kept loaded: SDL's is ours
    if (alsa == nullptr) {
        return;  // no ALSA here: nothing to quieten
    }
    using setHandler = int (*)(alsaErrorHandler);
    auto set = reinterpret_cast<setHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) {
        set(ignoreAlsaError);
    }
}

}  // namespace sdlkit
