// A probe preloaded in front of libSDL2 (LD_PRELOAD) that times every SDL_RenderPresent of an
// unmodified program and writes the times, in milliseconds of CLOCK_MONOTONIC (the clock of
// Python's time.monotonic), one a line, to the file named by PRESENT_PROBE_OUT when the program
// ends.
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

struct SDL_Renderer;

namespace {

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct probe {
    std::vector<double> presents;
    probe() { presents.reserve(1 << 16); }
    ~probe() {
        const char* path = std::getenv("PRESENT_PROBE_OUT");
        FILE* out = path ? std::fopen(path, "w") : nullptr;
        if (!out) {
            return;
        }
        for (double t : presents) {
            std::fprintf(out, "%.4f\n", t);
        }
        std::fclose(out);
    }
};

probe& theProbe() {
    static probe p;
    return p;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    using presentFn = void (*)(SDL_Renderer*);
    static auto real = reinterpret_cast<presentFn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    real(renderer);
    theProbe().presents.push_back(monotonicMs());
}
