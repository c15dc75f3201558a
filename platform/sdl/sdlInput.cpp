// The SDL kit's mouse and keyboard: the freshest cursor position, and button and key presses
// latched between queries so that a tap shorter than a frame is never lost. Only the position
// may take in pending events, and only when the frame's PumpWindowMessages is not a moment old:
// each pass over the window system's queue costs the frame time.
#include <SDL.h>

#include "platform/platform.h"
#include "platform/sdl/sdlState.h"

using sdlkit::state;

int QueryMousePos(int* x, int* y) {
    auto& s = state();
    if (!s.up || x == nullptr || y == nullptr) {
        return -1;
    }
    // The frame's own pump, a moment ago, is fresh enough; a second pass over the window
    // system's queue would lengthen every frame for motion a fraction of a millisecond newer.
    sdlkit::processEventsUnlessFresh();
    int windowX = 0;
    int windowY = 0;
    SDL_GetMouseState(&windowX, &windowY);
    sdlkit::windowToScreen(s.view, s.screenWidth, s.screenHeight, s.windowW, s.windowH, s.drawableW,
                           s.drawableH, windowX, windowY, x, y);
    return 0;
}

int QueryMouseButtons() {
    auto& s = state();
    if (!s.up) {
        return 0;
    }
    const Uint32 held = SDL_GetMouseState(nullptr, nullptr);
    int buttons = s.latchedButtons;
    s.latchedButtons = 0;
    if ((held & SDL_BUTTON_LMASK) != 0) {
        buttons |= MouseLeft;
    }
    if ((held & SDL_BUTTON_RMASK) != 0) {
        buttons |= MouseRight;
    }
    if ((held & SDL_BUTTON_MMASK) != 0) {
        buttons |= MouseMiddle;
    }
    return buttons;
}

int KeyIsDown(int code) {
    auto& s = state();
    if (!s.up) {
        return 0;
    }
    sdlkit::waitWhileInBackground();
    if (code != KeyEscape) {
        return 0;
    }
    const bool held = SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_ESCAPE] != 0;
    const bool pressed = s.escapeLatched;
    s.escapeLatched = false;
    return held || pressed ? 1 : 0;
}
