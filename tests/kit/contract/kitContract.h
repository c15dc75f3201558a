// The kit's contract as one suite, built once against each backend: what platform.h promises,
// checked the same way whatever is behind it. The little a test needs beyond platform.h (a
// fresh kit, input from outside) each backend's driver gives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scratchDir.h"

namespace contract {

// Before each test's PlatformInit: the kit as a new program finds it.
void freshKit();
// A click of these buttons, pressed and released before the next query of the buttons.
void clickBetweenFrames(int buttons);
// Escape pressed and released before the next KeyIsDown.
void tapEscapeBetweenFrames();
// The colours of the drawing screen's pixels in the box x0 <= x < x0 + w, y0 <= y < y0 + h, rows
// top first, as drawn since the last ClearFrame; false when the kit keeps no pixels (the test kit
// logs its calls instead).
bool screenPixels(int x0, int y0, int w, int h, std::vector<Color>& colors);

constexpr int frameMs = 16;

class kitContract : public ::testing::Test {
  protected:
    void SetUp() override {
        freshKit();
        SetScreenSize(800, 600, 32, 60);
        ASSERT_EQ(PlatformInit(), 0);
    }
    void TearDown() override { PlatformEnd(); }

    static void endFrame() {
        WaitMs(frameMs);
        PumpWindowMessages();
    }
    // Runs frames until done() holds; false when it still does not after a few seconds' worth.
    static bool framesUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 500; ++frame) {
            if (done()) {
                return true;
            }
            endFrame();
        }
        return done();
    }
    // How often text appears in what was said.
    static int timesSaid(const std::string& said, const std::string& text) {
        int times = 0;
        for (auto at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) {
            ++times;
        }
        return times;
    }

    testing_support::scratchDir dir{false};
};

}  // namespace contract
