// The SDL kit's clock: a 31-bit millisecond count, and a wait that never ends early yet sleeps
// for nearly all of its length, spinning only for as long as waking late requires.
#include <SDL.h>
#include <sys/prctl.h>
#include <time.h>

#include "platform/platform.h"
#include "platform/sdl/sdlState.h"
#include "platform/sdl/threadPriority.h"
#include "platform/sdl/wakeMargin.h"

namespace {

// Window events are handled as they come while more than this remains, so handling them cannot
// make the wait late.
constexpr double eventMarginMs = 4.0;
// The last pass over the window's events is made this long before the end, inside the wait, so
// that the PumpWindowMessages that follows need not make one (processEventsUnlessFresh).
constexpr double lastPassMs = 0.05;

using sdlkit::nowMs;

// The kernel may otherwise let a sleep run 50 us past its moment to batch wake-ups; every
// microsecond of that would have to be spun instead.
bool leastTimerSlack() {
    return prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
}

sdlkit::wakeMargin& margin() {
    static sdlkit::wakeMargin m;
    return m;
}

// Sleeps until the moment `ms` of nowMs(), and notes how late it woke. nowMs() runs on SDL's
// clock; the deadline is carried over to CLOCK_MONOTONIC as an absolute time, so the time taken
// to set up the sleep does not lengthen it.
void sleepUntil(double ms) {
    timespec monotonic{};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    const double sleepMs = ms - nowMs();
    if (sleepMs <= 0.0) {
        return;
    }
    constexpr long nsPerSecond = 1000000000L;
    const long ns = monotonic.tv_nsec + static_cast<long>(sleepMs * 1e6);
    const timespec deadline{monotonic.tv_sec + static_cast<time_t>(ns / nsPerSecond),
                            ns % nsPerSecond};
    // A signal may end it early: the spin after it makes up for that.
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    margin().note(nowMs() - ms);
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

// Events are handled as they arrive until the last few milliseconds; then one sleep to just
// before the end, a last pass over the events, and a spin over what is left.
int WaitMs(int ms) {
    static const bool slackSet = leastTimerSlack();
    static const int nice = sdlkit::raiseThreadPriority();
    (void)slackSet;
    (void)nice;
    if (ms <= 0) {
        return 0;
    }
    const double end = nowMs() + ms;
    // The frame is whole by now: show it before waiting, not one frame later. Showing it takes
    // part of the wait, so the frame still lasts what the game asked.
    sdlkit::presentIfPending();
    sdlkit::handleEventsUntil(end - eventMarginMs);
    sleepUntil(end - lastPassMs - margin().ms());
    // Made even when the sleep woke too late to leave it room: right after the wait it would
    // cost the frame just as much.
    sdlkit::processEvents();
    spinUntil(end);
    return 0;
}
