// The SDL kit's clock: a 31-bit millisecond count, and a wait that never ends early yet sleeps
// for most of its length instead of burning a core.
#include <SDL.h>
#include <time.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/sdl/sdlState.h"

namespace {

// Window events are handled while more than this remains, so handling them cannot make the
// wait late.
constexpr double eventMarginMs = 4.0;
// How long before the end the last sleep must wake: long enough to cover how late sleeps have
// been waking recently, so that the spin after it is as short as exactness allows. A late wake
// widens it at once; it narrows again slowly, by this factor per wait.
constexpr double firstSleepMarginMs = 1.0;
constexpr double leastSleepMarginMs = 0.2;
constexpr double mostSleepMarginMs = 4.0;
constexpr double marginHeadroom = 1.5;
constexpr double marginNarrowing = 0.99;

double sleepMarginMs = firstSleepMarginMs;
// The last pass over the window's events is made in the spin, this long before the end, so that
// the PumpWindowMessages that follows the wait need not make one (processEventsUnlessFresh).
constexpr double lastPassLeadMs = 0.1;

using sdlkit::nowMs;

// Sleeps until the moment `ms` of nowMs(), and learns from how late it woke.
void sleepUntil(double ms) {
    const double sleepMs = ms - nowMs();
    if (sleepMs <= 0.0) {
        return;
    }
    const auto ns = static_cast<long>(sleepMs * 1e6);
    const timespec length{static_cast<time_t>(ns / 1000000000L), ns % 1000000000L};
    nanosleep(&length, nullptr);  // a signal may end it early: the spin makes up for that
    const double late = nowMs() - ms;
    sleepMarginMs = std::clamp(std::max(late * marginHeadroom, sleepMarginMs * marginNarrowing),
                               leastSleepMarginMs, mostSleepMarginMs);
}

void spinUntil(double ms) {
    while (nowMs() < ms) {
    }
}

}  // namespace

namespace sdlkit {

// SDL counts this and TickMs's milliseconds from the same source.
double nowMs() {
    static const double ticksPerMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
    return static_cast<double>(SDL_GetPerformanceCounter()) / ticksPerMs;
}

}  // namespace sdlkit

int TickMs() {
    return static_cast<int>(SDL_GetTicks64() & 0x7FFFFFFFu);
}

// Events are handled about once a millisecond until the last few milliseconds; then one sleep
// to just before the end, a last pass over the events, and a spin over what is left.
int WaitMs(int ms) {
    if (ms <= 0) {
        return 0;
    }
    const double end = nowMs() + ms;
    // The frame is whole by now: show it before waiting, not one frame later. Showing it takes
    // part of the wait, so the frame still lasts what the game asked.
    sdlkit::presentIfPending();
    for (double now = nowMs(); end - now > eventMarginMs; now = nowMs()) {
        sdlkit::processEvents();
        sleepUntil(std::min(now + 1.0, end - eventMarginMs));
    }
    if (end - nowMs() > sleepMarginMs) {
        sleepUntil(end - sleepMarginMs);
    }
    spinUntil(end - lastPassLeadMs);
    // Made even when the sleep woke too late to leave it room: right after the wait it would
    // cost the frame just as much.
    sdlkit::processEvents();
    spinUntil(end);
    return 0;
}
