// The common ground of the game's tests: a fresh headless kit, a scratch working folder with the
// project's pictures and sounds, the program-wide variables at their start-up values and a
// seeded rand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/common.h"
#include "app/gameRandom.h"
#include "platform/headless/headless.h"
#include "tests/support/scratchDir.h"

namespace testing_support {

class gameTest : public ::testing::Test {
  protected:
    explicit gameTest(bool withAssets = true) : dir(withAssets) {}

    void SetUp() override {
        headless::reset();
        gameRandom::srand(12345);
        sceneNo = sceneTitle;
        score = 0;
        frameStartTime = 0;
    }

    // The shared pictures, as start-up loads them.
    void loadShared() { loadCommonResources(); }

    scratchDir dir;
};

}  // namespace testing_support
