// The floors of the pacing benchmark: bare SDL2 programs that only clear and present a window
// every 16 ms. "careful" paces the way a careful game would (sleeping in 1 ms steps, then
// spinning); "plain" sleeps to each deadline with clock_nanosleep and never spins.
// Usage: floorProgram <frames, -1 for ever> <careful|plain> [renderer] [full|window] [crosshair]
// The renderer is SDL's driver name ("software" is drawn the way the game's kit draws on a
// machine without a GPU), or "default" for whatever SDL chooses with no hints at all, as a
// plain SDL2 program gets; "full" opens a desktop full-screen window. "crosshair" reads the
// mouse each frame and draws a crosshair there, at the priority the game's kit takes (nice
// -10): the least time a mouse can take to reach the screen, for the game to be held to.
#include <SDL2/SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdlib>
#include <cstring>

namespace {

double nowMs() {
    return SDL_GetPerformanceCounter() * 1000.0 / SDL_GetPerformanceFrequency();
}

// Sleeps while a sleep cannot overshoot the deadline, then spins the rest.
void waitCarefully(double deadline) {
    while (deadline - nowMs() > 2.0) {
        SDL_Delay(1);
    }
    while (nowMs() < deadline) {
    }
}

constexpr long frameNs = 16000000L;
constexpr long nsPerSecond = 1000000000L;

// The next deadline on a fixed 16 ms grid, slept to as one absolute sleep.
void waitPlainly(timespec& deadline) {
    deadline.tv_nsec += frameNs;
    if (deadline.tv_nsec >= nsPerSecond) {
        deadline.tv_nsec -= nsPerSecond;
        ++deadline.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}

SDL_Renderer* openWindow(const char* driver, bool full, SDL_Window*& window) {
    if (std::strcmp(driver, "default") != 0) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver);
        // Where the game's kit draws with the software renderer: the window's own image.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                              full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
}

// A crosshair where the mouse is: read as late as the frame allows, just before it is drawn.
void drawCrosshair(SDL_Renderer* renderer) {
    constexpr int arm = 12;
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    const SDL_Rect bars[] = {{x - arm, y, 2 * arm + 1, 1}, {x, y - arm, 1, 2 * arm + 1}};
    SDL_RenderFillRects(renderer, bars, 2);
}

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : -1;
    const bool plain = argc > 2 && std::strcmp(argv[2], "plain") == 0;
    const char* driver = argc > 3 ? argv[3] : "software";
    const bool full = argc > 4 && std::strcmp(argv[4], "full") == 0;
    const bool crosshair = argc > 5 && std::strcmp(argv[5], "crosshair") == 0;
    if (crosshair) {
        setpriority(PRIO_PROCESS, 0, -10);  // as the game's kit does; refused, the floor plays on
    }
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = openWindow(driver, full, window);
    if (!renderer) {
        return 1;
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    bool running = true;
    for (long frame = 0; running && frame != frames; ++frame) {
        const double start = nowMs();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            running = running && event.type != SDL_QUIT;
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (crosshair) {
            drawCrosshair(renderer);
        }
        SDL_RenderPresent(renderer);
        if (plain) {
            waitPlainly(deadline);
        } else {
            waitCarefully(start + 16.0);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
