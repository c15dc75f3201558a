// A probe preloaded in front of libSDL2 (LD_PRELOAD) that watches an unmodified program: it
// times every SDL_RenderPresent, every read of the mouse position and of the millisecond clock,
// every music start and every PNG picture load, how late every sleep to a deadline woke, and at
// exit writes them, with the peak resident
// memory, to the file named by PRESENT_PROBE_OUT. Times are milliseconds of CLOCK_MONOTONIC
// (Python's time.monotonic). PRESENT_PROBE_STOP_AFTER=N ends the program at once after its Nth
// present, its probe written: how start-up is timed and counted (bench/startCost.py).
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

struct SDL_Renderer;
struct _Mix_Music;
struct png_image;

namespace {

double monotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Peak resident memory of this process, kB, from /proc/self/status; -1 when unknown.
long peakResidentKb() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kb = std::atol(line + 6);
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kb;
}

// One line of the output: a kind letter and a time. P present, M mouse position read, S music
// start, I picture load, T millisecond clock read; W how late a sleep to a deadline woke (its
// value is the lateness, not a time).
struct event {
    char kind;
    double ms;
};

struct probe {
    std::mutex lock;
    std::vector<event> events;
    probe() { events.reserve(1 << 18); }
    void note(char kind) { noteValue(kind, monotonicMs()); }
    void noteValue(char kind, double value) {
        std::lock_guard<std::mutex> hold(lock);
        events.push_back({kind, value});
    }
    ~probe() { write(); }
    void write() {
        std::lock_guard<std::mutex> hold(lock);
        const char* path = std::getenv("PRESENT_PROBE_OUT");
        FILE* out = path ? std::fopen(path, "w") : nullptr;
        if (!out) {
            return;
        }
        for (const event& e : events) {
            std::fprintf(out, "%c %.4f\n", e.kind, e.ms);
        }
        std::fprintf(out, "H %ld\n", peakResidentKb());
        std::fclose(out);
    }
};

probe& theProbe() {
    static probe p;
    return p;
}

template <typename fn>
fn real(const char* name) {
    return reinterpret_cast<fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto next = real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    next(renderer);
    theProbe().note('P');
    static const char* stopAfter = std::getenv("PRESENT_PROBE_STOP_AFTER");
    static long presents = 0;
    if (stopAfter != nullptr && ++presents >= std::atol(stopAfter)) {
        theProbe().write();
        _exit(0);  // no tear-down: what is measured ends here
    }
}

// QueryMousePos reads the position here after taking in pending events; QueryMouseButtons passes
// no pointers and is not counted.
extern "C" std::uint32_t SDL_GetMouseState(int* x, int* y) {
    static auto next = real<std::uint32_t (*)(int*, int*)>("SDL_GetMouseState");
    if (x != nullptr) {
        theProbe().note('M');
    }
    return next(x, y);
}

// The game's TickMs reads this clock; the first read after a present is the next frame's start.
extern "C" std::uint64_t SDL_GetTicks64() {
    static auto next = real<std::uint64_t (*)()>("SDL_GetTicks64");
    theProbe().note('T');
    return next();
}

extern "C" int Mix_PlayMusic(_Mix_Music* music, int loops) {
    static auto next = real<int (*)(_Mix_Music*, int)>("Mix_PlayMusic");
    theProbe().note('S');
    return next(music, loops);
}

// The kit reads a picture file itself and decodes it from memory.
extern "C" int png_image_begin_read_from_memory(png_image* image, const void* memory,
                                                std::size_t size) {
    static auto next =
        real<int (*)(png_image*, const void*, std::size_t)>("png_image_begin_read_from_memory");
    theProbe().note('I');
    return next(image, memory, size);
}

// Both the game's wait and the plain floor sleep to an absolute deadline on this clock.
extern "C" int clock_nanosleep(clockid_t clock, int flags, const timespec* request,
                               timespec* remain) {
    static auto next = real<int (*)(clockid_t, int, const timespec*, timespec*)>("clock_nanosleep");
    const int result = next(clock, flags, request, remain);
    if (result == 0 && (flags & TIMER_ABSTIME) != 0 && clock == CLOCK_MONOTONIC) {
        const double asked = request->tv_sec * 1000.0 + request->tv_nsec / 1e6;
        theProbe().noteValue('W', monotonicMs() - asked);
    }
    return result;
}
