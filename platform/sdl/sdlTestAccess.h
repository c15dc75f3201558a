// What the SDL kit's own tests may look at beyond platform.h: the drawing screen's pixels and a
// few internals whose mapping the tests check. Not for the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace sdlkit {

// The kit's window, for tests that move the mouse in it.
SDL_Window* window();
// How many frames have been shown in the window since PlatformInit.
unsigned framesShown();

// The drawing screen as 0xAARRGGBB pixels, rows top first, as drawn since the last ClearFrame.
// False when the kit is not up.
bool readScreen(std::vector<std::uint32_t>& argb);

// What the window showed at the last present, as 0xAARRGGBB pixels of its drawable; w and h get
// its size. Exact with the software renderer, which keeps what it presented.
bool readWindow(std::vector<std::uint32_t>& argb, int& w, int& h);

// Makes the next frame shown be drawn whole, not only where it differs from the last one.
void drawNextFrameWhole();

// The mixer volume (0..128, a linear amplitude) that SetSoundVolume's 0..255 becomes.
int mixerVolume(int volume);

// The cell height in pixels of a font handle, or -1.
int fontCellHeight(int font);
// The family and style of a font handle's light face ("Open Sans Light"), or "".
std::string fontFaceName(int font);

// True while a music file is being loaded off the main thread (until the main thread takes it in).
bool musicLoading();
// How many music loads have been started off the main thread since the program began.
int musicLoadsStarted();
// true: starting a loader thread fails from now on, as when the system has no threads left.
void setLoaderThreadsFail(bool fail);
// The file of the music playing, or waiting for its load to start playing; "" when none.
std::string musicPlaying();

}  // namespace sdlkit
