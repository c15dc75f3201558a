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
    int loaded = 0;
    for (const auto& c : testing_support::writePictureCases(dir.path())) {
        const int image = LoadImageFile(c.file.c_str(), 0);
        int w = -1, h = -1;
        if (c.width == 0) {
            EXPECT_EQ(image, -1) << c.file;
            continue;
        }
        ++loaded;
        ASSERT_NE(image, -1) << c.file;
        EXPECT_EQ(QueryImageSize(image, &w, &h), 0);
        EXPECT_EQ(w, c.width) << c.file;
        EXPECT_EQ(h, c.height) << c.file;
    }
    EXPECT_EQ(headless::liveImages(), loaded);
}

}  // namespace
