// The kit's limits on what the libraries beneath it allocate: each MIDI synthesizer the mixer
// makes loads only the instruments played, with 64 voices. Measured on what a load through the
// mixer really costs, so the test fails whenever the mixer's synthesizer misses the kit's
// settings (a mixer that opens FluidSynth itself, say, and never meets the kit's definition).
#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>
#include <string>

#include <SDL_mixer.h>

#include "platform/sdl/sdlTestAccess.h"
#include "tests/sdl/sdlFixture.h"
#include "tests/support/midiWriter.h"

namespace sdl_tests {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool heapMeasurable = false;  // the sanitizer's allocator is not glibc's to ask
#else
constexpr bool heapMeasurable = true;
#endif

// Bytes of the heap in use; PlatformInit keeps every thread on one arena, which this counts.
long long heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

class memoryTest : public sdlKitTest {
  protected:
    void TearDown() override {
        sdlkit::setSynthesizerLimits(true);
        sdlKitTest::TearDown();
    }
    // What loading a one-note piece costs while it is loaded.
    long long loadCost(const std::string& piece) {
        const long long before = heapInUse();
        Mix_Music* music = Mix_LoadMUS(piece.c_str());
        EXPECT_NE(music, nullptr) << Mix_GetError();
        const long long cost = heapInUse() - before;
        Mix_FreeMusic(music);
        return cost;
    }
};

TEST_F(memoryTest, MidiSynthesizersTheMixerMakesGetTheKitsLimits) {
    if (!heapMeasurable) {
        GTEST_SKIP() << "the heap is the sanitizer's";
    }
    const std::string piece = dir.file("note.mid");
    std::ofstream(piece, std::ios::binary) << testing_support::oneNoteMidi();
    loadCost(piece);  // the soundfont's first read and the mixer's own set-up, once

    sdlkit::setSynthesizerLimits(false);
    const long long withDefaults = loadCost(piece);
    sdlkit::setSynthesizerLimits(true);
    const long long withLimits = loadCost(piece);
    // Every instrument's samples (5.8 MB) against those of the instruments a piece selects.
    constexpr long long samplesSpared = 3 << 20;
    EXPECT_GT(withDefaults - withLimits, samplesSpared)
        << "with defaults " << withDefaults << " bytes, with limits " << withLimits;
}

}  // namespace
}  // namespace sdl_tests
