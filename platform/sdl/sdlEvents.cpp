// The SDL kit's events: close requests, focus (the game pauses in the background), latched
// clicks and Escape, the full-screen toggle keys and the mute key.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/sdlAudio.h"
#include "platform/sdl/sdlState.h"

namespace sdlkit {
namespace {

constexpr Uint32 backgroundPollMs = 50;  // how often the background pause looks at the window
// A pass over the window system's queue younger than this is fresh enough for the frame's end.
constexpr double freshPassMs = 0.5;

void handleWindowEvent(const SDL_WindowEvent& e) {
    auto& s = state();
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            s.closeRequested = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            s.inBackground = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            s.inBackground = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            refreshView();  // the mouse maps through the new fit at once
            break;
        default:
            break;
    }
}

int buttonBit(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return MouseLeft;
        case SDL_BUTTON_RIGHT:
            return MouseRight;
        case SDL_BUTTON_MIDDLE:
            return MouseMiddle;
        default:
            return 0;
    }
}

// F11, or Alt with Enter, as most games and players know them; held keys do not repeat it.
bool isFullScreenToggle(const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    return key.repeat == 0 &&
           (code == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT) != 0));
}

// Desktop full screen and back; the next frame is fitted to the new size when it is shown.
void toggleFullScreen() {
    SDL_Window* window = state().window;
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    refreshView();  // what the window system granted, which may not be what was asked
}

void handleEvent(const SDL_Event& e) {
    auto& s = state();
    switch (e.type) {
        case SDL_QUIT:
            s.closeRequested = true;
            break;
        case SDL_WINDOWEVENT:
            handleWindowEvent(e.window);
            break;
        case SDL_MOUSEBUTTONDOWN:
            s.latchedButtons |= buttonBit(e.button.button);
            break;
        case SDL_KEYDOWN:
            // Latched: a key tap between two frames still counts at the next KeyIsDown.
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
                s.escapeLatched = true;
            } else if (isFullScreenToggle(e.key)) {
                toggleFullScreen();
            } else if (e.key.keysym.sym == SDLK_m && e.key.repeat == 0) {
                toggleMute();  // the kit's own: the game never hears of it
            }
            break;
        default:
            break;
    }
}

void handleQueuedEvents() {
    // Peeked rather than polled: SDL_PollEvent stops at a marker it leaves in the queue, so
    // events that arrive behind a stale marker would wait a frame.
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        handleEvent(e);
    }
}

}  // namespace

void processEvents() {
    if (!state().up) {
        return;
    }
    SDL_PumpEvents();
    state().eventsTakenAtMs = nowMs();
    handleQueuedEvents();
}

void processEventsUnlessFresh() {
    if (!state().up) {
        return;
    }
    if (nowMs() - state().eventsTakenAtMs >= freshPassMs) {
        processEvents();
        return;
    }
    handleQueuedEvents();
}

void handleEventsUntil(double untilMs) {
    auto& s = state();
    for (double left = untilMs - nowMs(); s.up && left >= 1.0; left = untilMs - nowMs()) {
        // Woken by the window system when an event comes, so a quiet window costs one sleep.
        SDL_Event e;
        const bool got = SDL_WaitEventTimeout(&e, static_cast<int>(left)) != 0;
        s.eventsTakenAtMs = nowMs();
        if (got) {
            handleEvent(e);
            handleQueuedEvents();
        }
    }
}

void waitWhileInBackground() {
    auto& s = state();
    while (s.up && s.inBackground && !s.closeRequested) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, backgroundPollMs)) {
            handleEvent(e);
        }
    }
}

}  // namespace sdlkit
