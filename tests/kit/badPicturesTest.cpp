// The test kit's pictures at the edge: it must refuse what the real kit refuses, so a scene
// tested here meets the same invalid handles as in the game.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/badPictures.h"
#include "tests/support/scratchDir.h"

namespace {

TEST(headlessPictures, loadUpToTheLongestSideAndRefuseBiggerCutOrCorruptFiles) {
    headless::reset();
    const testing_support::scratchDir dir(false);
    const int loaded = testing_support::expectPictureCasesLoadAsTheyShould(dir.path());
    EXPECT_EQ(headless::liveImages(), loaded);
}

}  // namespace
