// The SDL kit's memory measures for the libraries beneath it. Each MIDI piece the mixer loads
// gets a FluidSynth synthesizer of its own, made with FluidSynth's default settings, which the
// mixer gives no way to change: every instrument's samples in memory (5.8 MB of the soundfont)
// and 256 voices. The kit's own new_fluid_settings, defined in the program, comes before
// FluidSynth's for the mixer too, and adds two settings to each synthesizer's.
#include "platform/sdl/sdlMemory.h"

#include <dlfcn.h>
#include <malloc.h>

namespace {

struct fluidSettings;

bool limitsWanted = false;

// Samples are loaded for the instruments a piece selects, not the whole soundfont; the game's
// pieces play a handful of instruments, few notes at a time.
void addLimits(fluidSettings* settings) {
    using setInt = int (*)(fluidSettings*, const char*, int);
    static const auto set = reinterpret_cast<setInt>(dlsym(RTLD_NEXT, "fluid_settings_setint"));
    constexpr int voices = 64;
    if (set != nullptr) {
        set(settings, "synth.dynamic-sample-loading", 1);
        set(settings, "synth.polyphony", voices);
    }
}

}  // namespace

extern "C" fluidSettings* new_fluid_settings() {
    using make = fluidSettings* (*)();
    static const auto fluidSynths = reinterpret_cast<make>(dlsym(RTLD_NEXT, "new_fluid_settings"));
    fluidSettings* settings = fluidSynths != nullptr ? fluidSynths() : nullptr;
    if (settings != nullptr && limitsWanted) {
        addLimits(settings);
    }
    return settings;
}

namespace sdlkit {

// Music loads on worker threads, which glibc would give heaps of their own: a synthesizer freed
// there stays resident, and the next load on another thread takes as much again. One heap for
// every thread lets each load reuse what the last one freed; the few threads of the game hardly
// ever allocate at the same moment.
void limitLibraryMemory() {
    mallopt(M_ARENA_MAX, 1);
    limitsWanted = true;
}

void setSynthesizerLimits(bool on) {
    limitsWanted = on;
}

}  // namespace sdlkit
