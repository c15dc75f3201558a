// Frame cost: one title frame, one game frame at its busiest and one score frame, updated,
// drawn and shown through the kit this program is linked with (the headless one, or the SDL one
// offscreen with the software renderer). Reports the mean, and p50/p99/max as counters.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/common.h"
#include "bench/sceneFrames.h"
#include "platform/platform.h"
#ifdef ZUVELO_BENCH_HEADLESS
#include "platform/headless/headless.h"
#else
#include "platform/sdl/sdlTestAccess.h"
#endif

namespace {

constexpr int warmUpFrames = 60;  // text caches fill, pictures reach the renderer

// The SDL kit redraws only what changed since the last frame shown; measured whole, a frame
// costs what it does after anything that changes the window.
void drawWhole() {
#ifndef ZUVELO_BENCH_HEADLESS
    sdlkit::drawNextFrameWhole();
#endif
}

void runFrames(benchmark::State& state, std::unique_ptr<bench::sceneFrame> scene,
               bool whole = false) {
    for (int i = 0; i < warmUpFrames; ++i) {
        scene->frame();
    }
    std::vector<double> micros;
    for (auto _ : state) {
        if (whole) {
            drawWhole();
        }
        const auto start = std::chrono::steady_clock::now();
        scene->frame();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros[static_cast<std::size_t>(q * (micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}

void titleFrame(benchmark::State& state) {
    runFrames(state, bench::makeTitleFrame());
}
void gameFrame(benchmark::State& state) {
    runFrames(state, bench::makeGameFrame());
}
void scoreFrame(benchmark::State& state) {
    runFrames(state, bench::makeScoreFrame());
}

void titleFrameWhole(benchmark::State& state) {
    runFrames(state, bench::makeTitleFrame(), true);
}

void gameFrameWhole(benchmark::State& state) {
    runFrames(state, bench::makeGameFrame(), true);
}

void scoreFrameWhole(benchmark::State& state) {
    runFrames(state, bench::makeScoreFrame(), true);
}

BENCHMARK(titleFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(gameFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(scoreFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(titleFrameWhole)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(gameFrameWhole)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(scoreFrameWhole)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

// The frames load ./pic and ./sound: run from the game's folder, or name it in ZUVELO_ASSETS.
int main(int argc, char** argv) {
    const char* assets = std::getenv("ZUVELO_ASSETS");
    if (chdir(assets != nullptr ? assets : ZUVELO_SOURCE_DIR) != 0) {
        std::perror("frame bench: cannot enter the game's folder");
        return 1;
    }
#ifdef ZUVELO_BENCH_HEADLESS
    headless::reset();
#else
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
    SetScreenSize(screenWidth, screenHeight, 32, 60);
    if (PlatformInit() != 0) {
        return 1;
    }
    loadCommonResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleaseAllImages(0);
    ReleaseAllSounds(0);
    PlatformEnd();
    return 0;
}
