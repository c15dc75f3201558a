// The floor of the pacing benchmark: a bare SDL2 program that only clears and presents an
// 800 x 600 window every 16 ms, paced the way a careful game would be. Runs until killed or
// for the number of frames given as its argument.
#include <SDL2/SDL.h>

#include <cstdlib>

namespace {

double nowMs() {
    return SDL_GetPerformanceCounter() * 1000.0 / SDL_GetPerformanceFrequency();
}

// Sleeps while a sleep cannot overshoot the deadline, then spins the rest.
void waitUntil(double deadline) {
    while (deadline - nowMs() > 2.0) {
        SDL_Delay(1);
    }
    while (nowMs() < deadline) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : -1;
    // Drawn the way the game's kit draws, so that only the game's own work is between them.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        return 1;
    }
    bool running = true;
    for (long frame = 0; running && frame != frames; ++frame) {
        const double start = nowMs();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            running = running && event.type != SDL_QUIT;
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        waitUntil(start + 16.0);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
