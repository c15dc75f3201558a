// The program's spine: frame pacing, the Escape rule, the scene loop and the ways it ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/common.h"
#include "app/entry.h"
#include "app/frame.h"
#include "platform/headless/headless.h"
#include "tests/support/gameFixture.h"

namespace {

using testing_support::gameTest;

struct pacingCase {
    long long frameStart;
    long long drawingEnds;
    int expectedWait;  // -1: no wait at all
};

class syncFrameTest : public gameTest, public ::testing::WithParamInterface<pacingCase> {};

TEST_P(syncFrameTest, waitsOutTheRestOfSixteenMilliseconds) {
    const pacingCase c = GetParam();
    headless::setClock(c.frameStart);
    frameStartTime = TickMs();
    headless::setClock(c.drawingEnds);
    syncFrame();
    if (c.expectedWait < 0) {
        EXPECT_TRUE(headless::waits().empty());
    } else {
        ASSERT_EQ(headless::waits().size(), 1u);
        EXPECT_EQ(headless::waits()[0], c.expectedWait);
    }
}

constexpr long long wrap = 1LL << 31;

INSTANTIATE_TEST_SUITE_P(
    pacing, syncFrameTest,
    ::testing::Values(pacingCase{1000, 1010, 6}, pacingCase{1000, 1000, 16},
                      pacingCase{1000, 1015, 1}, pacingCase{1000, 1016, -1},
                      pacingCase{1000, 1040, -1},
                      // The 31-bit tick count wraps inside the frame: still 10 ms elapsed.
                      pacingCase{wrap - 4, wrap + 6, 6}, pacingCase{wrap - 4, wrap + 20, -1}),
    [](const ::testing::TestParamInfo<pacingCase>& info) {
        const pacingCase& c = info.param;
        return "start" + std::to_string(c.frameStart) + "_drawnAfter" +
               std::to_string(c.drawingEnds - c.frameStart) + "ms";
    });

class spineTest : public gameTest {};

TEST_F(spineTest, startUpPreparesTheWindowAndSharedResources) {
    headless::setInput({.escape = true});
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(headless::windowCaption(), "Zuvelo");
    EXPECT_FALSE(headless::cursorVisible());
    EXPECT_EQ(cueColors[0], RGBColor(255, 150, 150));
    EXPECT_EQ(cueColors[5], RGBColor(20, 20, 100));
}

// The kit is told ahead of the pictures the first frame needs (it may decode them while it
// starts): exactly those loaded before that frame is shown, in the order they are loaded.
TEST_F(spineTest, thePicturesOfTheFirstFrameAreNamedAheadInTheOrderLoaded) {
    std::vector<std::string> loadedBeforeFirstFrame;
    headless::setFrameHook([&](int frame, const std::vector<headless::call>&) {
        for (int image = 0; frame == 0 && image < headless::liveImages(); ++image) {
            loadedBeforeFirstFrame.push_back(headless::imageFile(image));  // handles count up
        }
    });
    headless::setScript([](int frame) { return headless::input{.escape = frame >= 1}; });
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(loadedBeforeFirstFrame.size(), 14u);
    EXPECT_EQ(headless::hintedImageFiles(), loadedBeforeFirstFrame);
}

TEST_F(spineTest, escapeOnTheFirstFrameEndsTheLoopAndPumpsOnce) {
    headless::setInput({.escape = true});
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(sceneNo, sceneQuit);
    EXPECT_EQ(headless::frameNumber(), 1);  // only the entry's own pump after the loop
}

TEST_F(spineTest, escapeAfterSomeFramesEndsWithStatusZero) {
    headless::setScript([](int frame) { return headless::input{.escape = frame >= 5}; });
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(headless::frameNumber(), 6);
}

TEST_F(spineTest, platformThatCannotStartEndsWithMinusOneBeforeLoadingAnything) {
    headless::failInit(true);
    EXPECT_EQ(runGame(), -1);
    EXPECT_EQ(headless::liveImages(), 0);
    EXPECT_EQ(headless::frameNumber(), 0);
}

TEST_F(spineTest, windowClosedAfterTheLoopRunsTheShutDown) {
    // Escape ends the scene; the close arrives at the entry's single pump after the loop.
    headless::setScript([](int) { return headless::input{.escape = true, .closeWindow = true}; });
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(headless::liveImages(), 0);
}

// Prints the calls made after the last pump, so the parent can read the shut-down sequence.
void printCallsAtExit() {
    for (const headless::call& c : headless::currentFrameCalls()) {
        std::fprintf(stderr, "%s ", c.name.c_str());
    }
}

TEST_F(spineTest, windowClosedMidSceneShutsDownAndExitsWithZero) {
    headless::setScript([](int frame) { return headless::input{.closeWindow = frame == 3}; });
    EXPECT_EXIT(
        {
            std::atexit(printCallsAtExit);
            runGame();
            std::exit(7);  // not reached: the close ends the program inside the scene
        },
        ::testing::ExitedWithCode(0), "HaltMusic ReleaseAllImages ReleaseAllSounds PlatformEnd");
}

class spineWithoutPicturesTest : public gameTest {
  protected:
    spineWithoutPicturesTest() : gameTest(false) {}
};

TEST_F(spineWithoutPicturesTest, everyPictureMissingStillRuns) {
    headless::setScript([](int frame) { return headless::input{.escape = frame >= 30}; });
    EXPECT_EQ(runGame(), 0);
    EXPECT_EQ(frameImage, -1);
    EXPECT_EQ(hitMarkImage, -1);
    EXPECT_EQ(headless::frameNumber(), 31);
}

}  // namespace
