// When the window system cannot start: the Wayland library kept quiet while SDL looks for a
// display, and SDL's own reason for each display the environment names.
#include "platform/sdl/sdlNoDisplay.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

bool quietNow = false;

extern "C" void waylandLog(const char* format, va_list args) {
    if (!quietNow) {
        std::vfprintf(stderr, format, args);
    }
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

namespace sdlkit {

void quietWindowLibrary(bool quiet) {
    quietNow = quiet;
    // Kept loaded: SDL loads the same library, whose handler this sets.
    static void* const wayland = dlopen("libwayland-client.so.0", RTLD_LAZY);
    static bool handled = false;
    if (wayland == nullptr || handled) {
        return;
    }
    using logHandler = void (*)(const char*, va_list);
    using setHandler = void (*)(logHandler);
    auto set = reinterpret_cast<setHandler>(dlsym(wayland, "wl_log_set_handler_client"));
    if (set != nullptr) {
        set(waylandLog);
        handled = true;
    }
}

std::string noDisplayReason() {
    SDL_VideoQuit();
    std::string why;
    const struct {
        const char* variable;
        const char* driver;
    } displays[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};
    for (const auto& d : displays) {
        const std::string named = environment(d.variable);
        if (named.empty()) {
            continue;
        }
        quietWindowLibrary(true);
        const bool opened = SDL_VideoInit(d.driver) == 0;
        quietWindowLibrary(false);
        const std::string error = opened ? "opened, yet not chosen" : SDL_GetError();
        if (opened) {
            SDL_VideoQuit();
        }
        why += (why.empty() ? "" : "; ") + std::string(d.variable) + "=" + named + ": " + error;
    }
    if (why.empty()) {
        return "no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)";
    }
    return "no display to show the window on (" + why + ")";
}

}  // namespace sdlkit
