// The common ground of the SDL kit's tests: the kit up on the offscreen video driver with the
// software renderer, in a scratch folder, and the drawing screen's pixels at hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdlTestAccess.h"
#include "tests/support/scratchDir.h"

namespace sdl_tests {

constexpr std::uint32_t black = 0xFF000000u;

class sdlKitTest : public ::testing::Test {
  protected:
    sdlKitTest() : dir(false) {}

    void SetUp() override {
        SetScreenSize(800, 600, 32, 60);
        ASSERT_EQ(PlatformInit(), 0);
        ClearFrame();
    }
    void TearDown() override { PlatformEnd(); }

    // The drawing screen as it stands, read once per call.
    const std::vector<std::uint32_t>& screen() {
        EXPECT_TRUE(sdlkit::readScreen(pixels));
        return pixels;
    }
    std::uint32_t pixel(int x, int y) { return screen()[static_cast<std::size_t>(y) * 800 + x]; }

    testing_support::scratchDir dir;
    std::vector<std::uint32_t> pixels;
};

// 0xAARRGGBB of an opaque colour made by RGBColor.
inline std::uint32_t opaque(Color color) {
    return 0xFF000000u | color;
}

}  // namespace sdl_tests
