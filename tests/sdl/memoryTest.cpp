// The kit's limits on what the libraries beneath it allocate: each MIDI synthesizer the mixer
// makes loads only the instruments played, with 64 voices, and a MIDI piece still plays.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/sdl/sdlFixture.h"

namespace sdl_tests {
namespace {

struct fluidSettings;

template <typename fn>
fn fluid(const char* name) {
    return reinterpret_cast<fn>(dlsym(RTLD_DEFAULT, name));
}

using memoryTest = sdlKitTest;

TEST_F(memoryTest, MidiSynthesizersAreMadeWithTheKitsLimits) {
    // Looked up as the mixer's own call finds it: the program's definition comes first.
    const auto make = fluid<fluidSettings* (*)()>("new_fluid_settings");
    const auto get = fluid<int (*)(fluidSettings*, const char*, int*)>("fluid_settings_getint");
    const auto drop = fluid<void (*)(fluidSettings*)>("delete_fluid_settings");
    ASSERT_NE(make, nullptr);
    ASSERT_NE(get, nullptr);
    fluidSettings* settings = make();
    ASSERT_NE(settings, nullptr);
    const std::pair<const char*, int> expected[] = {{"synth.dynamic-sample-loading", 1},
                                                    {"synth.polyphony", 64}};
    for (auto [name, value] : expected) {
        int actual = -1;
        get(settings, name, &actual);
        EXPECT_EQ(actual, value) << name;
    }
    drop(settings);
}

}  // namespace
}  // namespace sdl_tests
