// The SDL kit's window: start-up and tear-down, window settings, and whole frames shown scaled
// into the window.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/decodeAhead.h"
#include "platform/sdl/rendererChoice.h"
#include "platform/sdl/sdlAudio.h"
#include "platform/sdl/sdlMemory.h"
#include "platform/sdl/sdlNoDisplay.h"
#include "platform/sdl/sdlState.h"
#include "platform/sdl/sdlTestAccess.h"

namespace sdlkit {

// Never destroyed, like every table of the kit: the tear-down at exit may come after static
// objects are gone.
kitState& state() {
    static auto* s = new kitState;
    return *s;
}

namespace {

constexpr int minimumShrink = 4;  // the window can shrink to a quarter of the screen's size

// The program may end without PlatformEnd: the scene loop returns from main after Escape. The
// kit then ends as the game's own shut-down would, in its order, before the process goes: the
// music's threads joined, audio closed, the window closed.
void endAtExit() {
    if (state().up) {
        HaltMusic();
        ReleaseAllImages(0);
        ReleaseAllSounds(0);
        PlatformEnd();
    }
}

int failInit(const char* what) {
    std::fprintf(stderr, "zuvelo: %s: %s\n", what, SDL_GetError());
    PlatformEnd();
    return -1;
}

// The game reads no typed text, yet SDL opens the X input method of the player's locale, which
// parses that locale's whole table of compose sequences: a quarter of the work before the first
// frame. Opened in the C locale it has almost nothing to parse. SDL puts the process's locale
// back as it found it; the variable is put back here.
int startVideo() {
    const char* given = std::getenv("LC_ALL");
    const std::string kept = given != nullptr ? given : "";
    setenv("LC_ALL", "C", 1);
    quietWindowLibrary(true);
    const int result = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    quietWindowLibrary(false);
    if (given != nullptr) {
        setenv("LC_ALL", kept.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    return result;
}

// Drawn by the CPU (on machines without a GPU, see rendererChoice), the frames go straight into
// the window's shared-memory image rather than a GL texture, which SDL's default on X11 would
// wrap even the software renderer in. Batched, the drawing runs inside the present, which the
// kit does within syncFrame's wait, so the frame's own time stays that of the game's logic. Set
// as defaults: the same variables in the environment still choose.
void chooseRendering() {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // syncFrame paces the game, not the display
}

void scaleScreenAsFitted() {
    auto& s = state();
    if (s.screen != nullptr) {
        SDL_SetTextureScaleMode(s.screen,
                                s.view.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
}

// Asks the renderer how large the window really is and fits the drawing screen into it. Only
// valid while the window is the render target: the software renderer reports the target's size.
void updateView() {
    auto& s = state();
    measureWindow();
    s.view = fitScreen(s.screenWidth, s.screenHeight, s.drawableW, s.drawableH);
    scaleScreenAsFitted();
}

// The drawing screen is needed only while the window shows the frame scaled, and it costs a
// whole frame of memory: made when first needed. False when it cannot be made.
bool haveScreen() {
    auto& s = state();
    if (s.screen == nullptr) {
        s.screen = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     s.screenWidth, s.screenHeight);
        if (s.screen == nullptr) {
            return false;
        }
        // Shown as it is (SDL's default for targets, made explicit): a picture copied with trans
        // 0 may leave transparent pixels in it, which must not blend away on the way to the window.
        SDL_SetTextureBlendMode(s.screen, SDL_BLENDMODE_NONE);
        scaleScreenAsFitted();
    }
    return true;
}

// Where drawing lands in this frame.
SDL_Texture* drawingTarget() {
    auto& s = state();
    return s.direct ? nullptr : s.screen;
}

bool shownAsItIs(const kitState& s) {
    return s.drawableW == s.screenWidth && s.drawableH == s.screenHeight && s.view.x == 0 &&
           s.view.y == 0 && s.view.w == s.screenWidth && s.view.h == s.screenHeight;
}

// Black only round the scaled frame, which covers the rest: in full screen at 1920 x 1080 a
// whole clear wrote 8 MB a frame for nothing.
void fillBars(const kitState& s) {
    const int right = s.view.x + s.view.w;
    const int bottom = s.view.y + s.view.h;
    const SDL_Rect bars[4] = {{0, 0, s.view.x, s.drawableH},
                              {right, 0, s.drawableW - right, s.drawableH},
                              {s.view.x, 0, s.view.w, s.view.y},
                              {s.view.x, bottom, s.view.w, s.drawableH - bottom}};
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_NONE);
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) {
            SDL_RenderFillRect(s.renderer, &bar);
        }
    }
}

void present() {
    auto& s = state();
    if (!s.direct) {
        SDL_SetRenderTarget(s.renderer, nullptr);
        updateView();
        fillBars(s);
        const SDL_Rect dest{s.view.x, s.view.y, s.view.w, s.view.h};
        SDL_RenderCopy(s.renderer, s.screen, nullptr, &dest);
    }
    SDL_RenderPresent(s.renderer);
    SDL_SetRenderTarget(s.renderer, drawingTarget());
    s.frame.shown();
    ++s.framesShown;
}

}  // namespace

// The whole frame, when it is shown. A renderer that keeps its image between frames draws only
// where this frame differs from the last.
void flushFrame() {
    auto& s = state();
    if (s.imageKept) {
        s.frame.replayChanges(s.renderer, SDL_Rect{0, 0, s.screenWidth, s.screenHeight});
    } else {
        flushDrawing();
    }
}

void presentIfPending() {
    auto& s = state();
    if (s.up && s.frame.changed()) {
        s.frame.draw();  // a frame with nothing drawn over its black
        flushFrame();
        present();
        dropStaleText();
    }
}

void refreshView() {
    auto& s = state();
    if (s.up) {
        s.frame.forgetLastFrame();  // the window's image is made anew at its new size
        SDL_SetRenderTarget(s.renderer, nullptr);
        updateView();
        SDL_SetRenderTarget(s.renderer, drawingTarget());
    }
}

void beginFrame() {
    auto& s = state();
    if (!s.up) {
        return;
    }
    flushDrawing();  // a frame drawn but never shown still lands where it was meant to
    // Most frames the window is as it was: its own record of its size says so without going
    // through the renderer, whose target would have to change twice to ask. Resizes are
    // measured when their events arrive; this catches any that came without one.
    int pixelsW = 0;
    int pixelsH = 0;
    SDL_GetWindowSizeInPixels(s.window, &pixelsW, &pixelsH);
    const bool wasDirect = s.direct;
    if (pixelsW != s.recordedW || pixelsH != s.recordedH) {
        SDL_SetRenderTarget(s.renderer, nullptr);
        updateView();
        s.frame.forgetLastFrame();
    }
    s.direct = shownAsItIs(s) || !haveScreen();  // without a screen, drawn unscaled
    if (s.direct != wasDirect) {
        s.frame.forgetLastFrame();  // drawn into the other image
    }
    SDL_SetRenderTarget(s.renderer, drawingTarget());  // nothing to do when it is unchanged
    s.frame.begin(s.screenWidth, s.screenHeight);
}

void flushDrawing() {
    auto& s = state();
    if (s.up) {
        s.frame.replay(s.renderer);
    }
}

SDL_Window* window() {
    return state().window;
}

void drawNextFrameWhole() {
    state().frame.forgetLastFrame();
}

unsigned framesShown() {
    return state().framesShown;
}

bool readScreen(std::vector<std::uint32_t>& argb) {
    auto& s = state();
    if (!s.up) {
        return false;
    }
    s.frame.draw();
    flushDrawing();
    argb.assign(static_cast<std::size_t>(s.screenWidth) * s.screenHeight, 0);
    return SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                                s.screenWidth * 4) == 0;
}

bool readWindow(std::vector<std::uint32_t>& argb, int& w, int& h) {
    auto& s = state();
    if (!s.up) {
        return false;
    }
    SDL_SetRenderTarget(s.renderer, nullptr);
    SDL_GetRendererOutputSize(s.renderer, &w, &h);
    argb.assign(static_cast<std::size_t>(w) * h, 0);
    const bool read = SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           argb.data(), w * 4) == 0;
    SDL_SetRenderTarget(s.renderer, drawingTarget());
    return read;
}

}  // namespace sdlkit

using sdlkit::state;

const char* KitName() {
    return "sdl";
}

int SetWindowCaption(const char* text) {
    auto& s = state();
    s.caption = text != nullptr ? text : "";
    if (s.window != nullptr) {
        SDL_SetWindowTitle(s.window, s.caption.c_str());
    }
    return 0;
}

int ChangeWindowMode(int windowed) {
    auto& s = state();
    s.windowed = windowed != 0;
    if (s.window != nullptr) {
        SDL_SetWindowFullscreen(s.window, s.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        sdlkit::refreshView();
    }
    return 0;
}

int SetScreenSize(int width, int height, int /*bits*/, int /*refresh*/) {
    auto& s = state();
    if (s.up || width <= 0 || height <= 0) {
        return -1;
    }
    s.screenWidth = width;
    s.screenHeight = height;
    return 0;
}

int PlatformInit() {
    auto& s = state();
    if (s.up) {
        return 0;
    }
    s.closeRequested = s.inBackground = s.escapeLatched = s.direct = false;
    s.latchedButtons = 0;
    s.framesShown = 0;
    static const bool endsAtExit = std::atexit(sdlkit::endAtExit) == 0;
    (void)endsAtExit;
    sdlkit::limitLibraryMemory();
    sdlkit::chooseRendering();
    if (sdlkit::startVideo() != 0) {
        return sdlkit::failInit("cannot start the video");
    }
    if (sdlkit::showsNowhere(SDL_GetCurrentVideoDriver(), std::getenv("SDL_VIDEODRIVER"))) {
        SDL_SetError("%s", sdlkit::noDisplayReason().c_str());
        return sdlkit::failInit("cannot open the window");
    }
    // Resizable, and at the display's real resolution: the frame is scaled to whatever size
    // the player gives the window.
    const Uint32 mode = (s.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) | SDL_WINDOW_RESIZABLE |
                        SDL_WINDOW_ALLOW_HIGHDPI;
    s.window = SDL_CreateWindow(s.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                s.screenWidth, s.screenHeight, mode);
    if (s.window == nullptr) {
        return sdlkit::failInit("cannot open the window");
    }
    SDL_SetWindowMinimumSize(s.window, s.screenWidth / sdlkit::minimumShrink,
                             s.screenHeight / sdlkit::minimumShrink);
    s.renderer = sdlkit::makeRenderer(s.window);
    if (s.renderer == nullptr) {
        return sdlkit::failInit("cannot draw in the window");
    }
    s.direct = true;  // until the first frame looks at the window's size
    SDL_RendererInfo info{};
    s.imageKept =
        SDL_GetRendererInfo(s.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    s.frame.discard();
    s.up = true;
    SDL_ShowCursor(s.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    sdlkit::refreshView();
    sdlkit::openAudio();
    return 0;
}

int PlatformEnd() {
    auto& s = state();
    sdlkit::dropDecodesAhead();
    if (s.up) {
        sdlkit::closeText();
        ReleaseAllImages(0);
        sdlkit::closeAudio();
    }
    s.up = false;
    s.frame.discard();  // the textures waiting for it go before the renderer
    if (s.screen != nullptr) {
        SDL_DestroyTexture(s.screen);
    }
    if (s.renderer != nullptr) {
        SDL_DestroyRenderer(s.renderer);
    }
    if (s.window != nullptr) {
        SDL_DestroyWindow(s.window);
    }
    s.screen = nullptr;
    s.renderer = nullptr;
    s.window = nullptr;
    SDL_Quit();
    return 0;
}

int PumpWindowMessages() {
    sdlkit::presentIfPending();
    sdlkit::processEventsUnlessFresh();
    sdlkit::pollMusic();
    return state().closeRequested ? -1 : 0;
}

int SetCursorVisible(int show) {
    auto& s = state();
    s.cursorVisible = show != 0;
    if (s.up) {
        SDL_ShowCursor(s.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
    }
    return 0;
}
