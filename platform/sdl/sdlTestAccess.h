// What the SDL kit's own tests may look at beyond platform.h: the drawing screen's pixels and a
// few internals whose mapping the tests check. Not for the game.
#pragma once

#include <cstddef>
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
// false: the MIDI synthesizers made from now on get FluidSynth's defaults, not the kit's limits
// (PlatformInit turns them on again).
void setSynthesizerLimits(bool on);

// The family and style of a font handle's light face ("Open Sans Light"), or "".
std::string fontFaceName(int font);

// True while a music file is being loaded off the main thread (until the main thread takes it in).
bool musicLoading();
// How many music loads have been started off the main thread since the program began.
int musicLoadsStarted();
// The loader thread of that file stays inside its Mix_LoadMUS, once done, until another file
// (or "") is named.
void holdMusicLoadOf(const std::string& path);
// The file whose loader thread is held inside Mix_LoadMUS; "" when none.
std::string musicLoadHeld();
// Loads started and not yet taken in by the main thread.
std::size_t musicLoadsPending();
// How often music was freed while a loader thread was inside Mix_LoadMUS: never, if the kit
// keeps the two apart.
int musicFreedDuringLoad();
// true: starting a loader thread fails from now on, as when the system has no threads left.
void setLoaderThreadsFail(bool fail);
// The file of the music playing, or waiting for its load to start playing; "" when none.
std::string musicPlaying();

// Picture files named to HintImageFiles and not yet loaded: waiting, being decoded or decoded.
std::size_t decodesAheadHeld();

}  // namespace sdlkit
