// Choosing between SDL's accelerated and software renderers by what really draws: on a machine
// whose OpenGL is a software rasterizer, SDL's "accelerated" renderer is the CPU drawing through
// GL, slower to start, larger and slower per frame than the software renderer drawing straight
// into the window's image. On a GPU it draws and scales for next to no CPU.
#include "platform/sdl/rendererChoice.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cctype>
#include <string>

namespace sdlkit {
namespace {

// Lower-case fragments of the GL_RENDERER strings of rasterizers that run on the CPU.
constexpr const char* cpuRasterizers[] = {"llvmpipe",    "softpipe",    "swrast",      "software",
                                          "swiftshader", "gdi generic", "basic render"};

#if defined(SDL_VIDEO_DRIVER_X11)
// An X server that offers no direct rendering (a virtual or remote display such as Xvfb or
// Xvnc) can only give GL drawn by the CPU. Asking the X server is free, where making a GL context
// to read its renderer string would load the whole rasterizer: about 60 ms and 60 MB.
bool x11WithoutDirectRendering(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) {
            return false;
        }
    }
    return true;
}
#else
bool x11WithoutDirectRendering(SDL_Window*) {
    return false;
}
#endif

// Asked with the renderer's own GL context current, as SDL leaves it after making one.
bool drawsOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        return true;
    }
    if (SDL_strncmp(info.name, "opengl", 6) != 0) {
        return false;  // a renderer of another API, which SDL offers only over a real device
    }
    using getString = const unsigned char* (*)(unsigned);
    constexpr unsigned glRenderer = 0x1F01;  // GL_RENDERER
    const auto get = reinterpret_cast<getString>(SDL_GL_GetProcAddress("glGetString"));
    return isSoftwareRasterizer(get ? reinterpret_cast<const char*>(get(glRenderer)) : nullptr);
}

int softwareDriverIndex() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, "software") == 0) {
            return i;
        }
    }
    return -1;
}

}  // namespace

bool showsNowhere(const char* videoDriver, const char* askedFor) {
    if (videoDriver == nullptr) {
        return true;
    }
    const std::string driver = videoDriver;
    const bool invisible = driver == "offscreen" || driver == "dummy";
    return invisible &&
           (askedFor == nullptr || std::string(askedFor).find(driver) == std::string::npos);
}

bool isSoftwareRasterizer(const char* glRenderer) {
    if (glRenderer == nullptr) {
        return true;
    }
    std::string lower(glRenderer);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* fragment : cpuRasterizers) {
        if (lower.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

SDL_Renderer* makeRenderer(SDL_Window* window) {
    if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) {
        // Chosen in the environment; one that cannot start here falls back to what there is.
        return SDL_CreateRenderer(window, -1, 0);
    }
    if (!x11WithoutDirectRendering(window)) {
        SDL_Renderer* accelerated = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (accelerated != nullptr && !drawsOnCpu(accelerated)) {
            return accelerated;
        }
        if (accelerated != nullptr) {
            SDL_DestroyRenderer(accelerated);
        }
    }
    return SDL_CreateRenderer(window, softwareDriverIndex(), 0);
}

}  // namespace sdlkit
