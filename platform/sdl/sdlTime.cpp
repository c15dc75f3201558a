// The SDL kit's clock: a 31-bit millisecond count, and a wait that never ends early yet sleeps
// for most of its length instead of burning a core.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/sdlState.h"

namespace {

// SDL_Delay(1) measured on the target machines: 1.02 ms at best, about 1.1 ms typically, up to
// 2.6 ms at the 99th percentile under load. Sleeping only while more than this remains and
// spinning the rest keeps the wait exact with a short spin.
constexpr double sleepMarginMs = 2.0;
// Window events are handled while more than this remains, so handling them cannot make the
// wait late.
constexpr double eventMarginMs = 4.0;

}  // namespace

int TickMs() {
    return static_cast<int>(SDL_GetTicks64() & 0x7FFFFFFFu);
}

int WaitMs(int ms) {
    if (ms <= 0) {
        return 0;
    }
    const Uint64 perSecond = SDL_GetPerformanceFrequency();
    const Uint64 ticks = static_cast<Uint64>(ms) * perSecond;
    const Uint64 end = SDL_GetPerformanceCounter() + ticks / 1000 + (ticks % 1000 != 0 ? 1 : 0);
    // The frame is whole by now: show it before waiting, not one frame later. Showing it takes
    // part of the wait, so the frame still lasts what the game asked.
    sdlkit::presentIfPending();
    const double ticksPerMs = static_cast<double>(perSecond) / 1000.0;
    for (Uint64 now = SDL_GetPerformanceCounter(); now < end; now = SDL_GetPerformanceCounter()) {
        const double remainingMs = static_cast<double>(end - now) / ticksPerMs;
        if (remainingMs > eventMarginMs) {
            sdlkit::processEvents();
        }
        if (remainingMs > sleepMarginMs) {
            SDL_Delay(1);
        }
    }
    return 0;
}
