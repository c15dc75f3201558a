// The SDL kit's choice of renderer at start-up: the GPU where there is one, the CPU where the
// only OpenGL is a software rasterizer; and no window at all where nothing would show it.
#pragma once

struct SDL_Renderer;
struct SDL_Window;

namespace sdlkit {

// True when an OpenGL renderer string (GL_RENDERER) names a rasterizer that runs on the CPU, or
// when there is none to go by.
bool isSoftwareRasterizer(const char* glRenderer);

// True when SDL started a video driver that shows nothing (offscreen, dummy) without being asked
// for it (SDL_VIDEODRIVER, given as `askedFor`): SDL falls back to one when there is no display,
// and the game would then run where no one can see it.
bool showsNowhere(const char* videoDriver, const char* askedFor);

// Makes the window's renderer. SDL_RENDER_DRIVER in the environment chooses outright; otherwise
// the accelerated renderer when it is backed by a GPU, else the software renderer.
SDL_Renderer* makeRenderer(SDL_Window* window);

}  // namespace sdlkit
