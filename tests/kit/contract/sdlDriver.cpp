// The contract suite's driver for the SDL kit, offscreen: input arrives as window system events
// queued between frames.
#include <SDL.h>

#include <vector>

#include "platform/sdl/sdlTestAccess.h"
#include "tests/kit/contract/kitContract.h"

namespace contract {
namespace {

// Maps a contract button bit to an SDL button; any bit other than left or right becomes the middle
// button.
Uint8 sdlButton(int bit) {
    return bit == MouseLeft    ? SDL_BUTTON_LEFT
           : bit == MouseRight ? SDL_BUTTON_RIGHT
                               : SDL_BUTTON_MIDDLE;
}

// Queues an Escape key event of the given type for the kit's window, with state matching the type.
void pushKey(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(sdlkit::window());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
}

}  // namespace

// Nothing to reset for this kit before a test.
void freshKit() {}

// Each set bit yields a press and then a release, queued in that order until the kit next pumps
// its events.
void clickBetweenFrames(int buttons) {
    for (int bit : {MouseLeft, MouseRight, MouseMiddle}) {
        if ((buttons & bit) == 0) {
            continue;
        }
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(sdlkit::window());
            e.button.button = sdlButton(bit);
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&e);
        }
    }
}

void tapEscapeBetweenFrames() {
    pushKey(SDL_KEYDOWN);
    pushKey(SDL_KEYUP);
}

bool screenPixels(int x0, int y0, int w, int h, std::vector<Color>& colors) {
    std::vector<std::uint32_t> argb;
    if (!sdlkit::readScreen(argb)) {
        return false;
    }
    colors.clear();
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            // The row stride of 800 matches the 800-wide screen set in kitContract's SetUp; the
            // mask drops the alpha byte.
            colors.push_back(argb[static_cast<std::size_t>(y) * 800 + x] & 0xFFFFFFu);
        }
    }
    return true;
}

}  // namespace contract
