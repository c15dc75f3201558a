// The SDL kit's choice of renderer at start-up: the GPU where there is one, the CPU where the
// only OpenGL is a software rasterizer.
#pragma once

struct SDL_Renderer;
struct SDL_Window;

namespace sdlkit {

// True when an OpenGL renderer string (GL_RENDERER) names a rasterizer that runs on the CPU, or
// when there is none to go by.
bool isSoftwareRasterizer(const char* glRenderer);

// Makes the window's renderer. SDL_RENDER_DRIVER in the environment chooses outright; otherwise
// the accelerated renderer when it is backed by a GPU, else the software renderer.
SDL_Renderer* makeRenderer(SDL_Window* window);

}  // namespace sdlkit
