// The window's size as the window system has it. SDL records the size it asked for: without a
// window manager a full-screen request is never granted, and drawing for the asked size would
// crop the picture in the window as it really is.
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/sdlState.h"

namespace sdlkit {
namespace {

// The size X has for the window; false when it is not an X window.
bool sizeFromWindowSystem(SDL_Window* window, int& w, int& h) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
        return false;
    }
    w = attributes.width;
    h = attributes.height;
    return true;
#else
    (void)window, (void)w, (void)h;
    return false;
#endif
}

}  // namespace

void measureWindow() {
    auto& s = state();
    SDL_GetWindowSizeInPixels(s.window, &s.recordedW, &s.recordedH);
    SDL_GetWindowSize(s.window, &s.windowW, &s.windowH);
    SDL_GetRendererOutputSize(s.renderer, &s.drawableW, &s.drawableH);
    int realW = 0;
    int realH = 0;
    if (sizeFromWindowSystem(s.window, realW, realH) &&
        (realW != s.windowW || realH != s.windowH)) {
        // X scales nothing: its window size is both the mouse's and the picture's.
        s.windowW = s.drawableW = realW;
        s.windowH = s.drawableH = realH;
    }
}

}  // namespace sdlkit
