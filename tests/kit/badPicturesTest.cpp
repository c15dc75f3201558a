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

// Checking a recording, the kit reads only headers: what the header shows to be wrong is still
// refused; damage further in goes unseen, since the recording holds the sizes the game saw; and
// nothing is logged.
TEST(headlessPictures, checkingOnlyRefusesWhatTheHeaderShowsAndLogsNothing) {
    headless::reset();
    headless::setCheckingOnly(true);
    const testing_support::scratchDir dir(false);
    testing_support::writeBytes(dir.path() + "/text.png", "not a picture at all");
    struct checkCase {
        const char* file;
        int width;  // 0: refused
    } cases[] = {{"whole.png", 64},     {"widest.png", MaxImageSide},
                 {"tooWide.png", 0},    {"tooTall.png", 0},
                 {"claimsHuge.png", 0}, {"text.png", 0},
                 {"missing.png", 0},    {"cut.png", 64},
                 {"corrupt.png", 64}};
    testing_support::writePictureCases(dir.path());
    for (const checkCase& c : cases) {
        const int image = LoadImageFile((dir.path() + "/" + c.file).c_str(), 0);
        int w = -1, h = -1;
        EXPECT_EQ(image == -1, c.width == 0) << c.file;
        EXPECT_EQ(QueryImageSize(image, &w, &h), c.width == 0 ? -1 : 0) << c.file;
        if (c.width != 0) {
            EXPECT_EQ(w, c.width) << c.file;
            DrawImageCentered(10, 10, 1.0, 0.0, image, 1, 0);
        }
    }
    EXPECT_TRUE(headless::currentFrameCalls().empty());
    headless::reset();  // ends checking only
    DrawRectangle(0, 0, 1, 1, 0, 1);
    EXPECT_EQ(headless::currentFrameCalls().size(), 1u);
}

}  // namespace
