// The score scene through the test kit: the count-up pace, the climb past beaten scores, the
// applause, the control picture, and the table saved on every way out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/scenes/scoreSceneFixture.h"

namespace {

using namespace score_scene_testing;

TEST_F(scoreSceneTest, countsOnePointEveryEightFramesFromFrame68WithATick) {
    run(28, shotsAt({}, 100));
    ASSERT_EQ(frames.size(), 100u);
    std::vector<int> tickFrames;
    for (int f = 0; f < 100; ++f) {
        if (frames[f].ticks > 0) {
            tickFrames.push_back(f);
        }
        const int expected = f < 68 ? 0 : (f - 68) / 8 + 1;
        ASSERT_EQ(frames[f].player(), expected) << "frame " << f;
    }
    EXPECT_EQ(tickFrames, (std::vector<int>{68, 76, 84, 92}));
}

TEST_F(scoreSceneTest, climbsPastEachBeatenScoreAndSettlesInSecondPlaceWithApplause) {
    run(28, shotsAt({}, 400));
    // The entry passes a stored score in the frame it first exceeds it, never when it equals it.
    const std::map<int, int> placeWhenFirstShown = {{10, 5}, {11, 4}, {15, 4}, {16, 3},
                                                    {20, 3}, {21, 2}, {25, 2}, {26, 1}};
    for (const auto& [value, place] : placeWhenFirstShown) {
        const int f = firstFrameShowing(value);
        ASSERT_GE(f, 0) << value;
        EXPECT_EQ(frames[f].place, place) << "entry " << value << " in frame " << f;
    }
    const int reached = firstFrameShowing(28);
    EXPECT_EQ(reached, 68 + 27 * 8);
    int claps = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const bool settled = static_cast<int>(f) > reached;  // settles the frame after
        EXPECT_EQ(frames[f].control, settled ? "once.png" : "step.png") << "frame " << f;
        if (!settled) {
            ASSERT_EQ(frames[f].claps, 0) << "applause during the count, frame " << f;
        }
        claps += frames[f].claps;
    }
    EXPECT_GE(claps, 5);  // 115 settled frames of a 13-frame clap: it keeps starting again
    EXPECT_EQ(frames.back().shown, (table{30, 28, 25, 20, 15, 10}));
    EXPECT_EQ(fileTable(), (stored{30, 28, 25, 20, 15}));
}

struct settleCase {
    int score;
    int place;
    bool applause;
    stored saved;
};

class scoreSceneSettleTest : public scoreSceneTest,
                             public ::testing::WithParamInterface<settleCase> {};

// Counted all the way against the default table 30, 25, 20, 15, 10.
TEST_P(scoreSceneSettleTest, settledEntryTakesItsPlaceAndOnlyTheTopThreeAreApplauded) {
    const settleCase c = GetParam();
    const int settledFrame = 68 + (c.score - 1) * 8 + 1;
    run(c.score, shotsAt({}, settledFrame + 30));
    const frameView& last = frames.back();
    EXPECT_EQ(last.place, c.place);
    EXPECT_EQ(last.player(), c.score);
    EXPECT_EQ(last.control, "once.png");
    int claps = 0;
    for (const frameView& view : frames) {
        claps += view.claps;
    }
    EXPECT_EQ(claps > 0, c.applause) << claps << " claps";
    EXPECT_EQ(fileTable(), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    places, scoreSceneSettleTest,
    ::testing::Values(settleCase{35, 0, true, {35, 30, 25, 20, 15}},
                      settleCase{16, 3, false, {30, 25, 20, 16, 15}},
                      // Equal to the last stored score: it stays below it, out of the file.
                      settleCase{10, 5, false, {30, 25, 20, 15, 10}}),
    [](const ::testing::TestParamInfo<settleCase>& info) {
        return "score" + std::to_string(info.param.score);
    });

struct settledSaveCase {
    const char* name;
    int score;
    std::vector<int> shots;
    int settledFrame;
    stored saved;
};

class scoreSceneSavedTest : public scoreSceneTest,
                            public ::testing::WithParamInterface<settledSaveCase> {};

// The table is in the file from the frame the entry settles, whether counted or skipped to, so
// that a game closed while the results show keeps its score.
TEST_P(scoreSceneSavedTest, theSettledTableIsSavedAtOnceNotOnlyWhenTheSceneEnds) {
    const settledSaveCase c = GetParam();
    stored atSettling{};
    const headless::script input = shotsAt(c.shots, c.settledFrame + 30);
    run(c.score, [&](int frame) {
        if (frame == c.settledFrame + 1) {
            atSettling = fileTable();
        }
        return input(frame);
    });
    EXPECT_EQ(atSettling, c.saved);
    EXPECT_EQ(fileTable(), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    ways, scoreSceneSavedTest,
    ::testing::Values(settledSaveCase{"counted", 16, {}, 68 + 15 * 8 + 1, {30, 25, 20, 16, 15}},
                      settledSaveCase{"skipped", 28, {5}, 5 + landingDelay, {30, 28, 25, 20, 15}}),
    [](const ::testing::TestParamInfo<settledSaveCase>& info) { return info.param.name; });

TEST_F(scoreSceneTest, scoreZeroSettlesAtOnceAndTheFirstLandingReturnsToTheTitle) {
    run(0, shotsAt({1}));
    EXPECT_EQ(sceneNo, sceneTitle);
    ASSERT_EQ(static_cast<int>(frames.size()), 1 + landingDelay);  // left in frame 32
    for (const frameView& view : frames) {
        ASSERT_EQ(view.control, "once.png");
        ASSERT_EQ(view.place, 5);
        ASSERT_EQ(view.claps, 0);
    }
    EXPECT_EQ(fileTable(), (stored{30, 25, 20, 15, 10}));
}

TEST_F(scoreSceneTest, landingOnTheControlSettlesAtOnceAndASecondOneReturnsToTheTitle) {
    const int firstShot = 5;
    const int secondShot = 50;  // after the 40-frame busy period of the first
    run(28, shotsAt({firstShot, secondShot}));

    const frameView& before = frames[firstShot + landingDelay - 1];
    const frameView& after = frames[firstShot + landingDelay];
    EXPECT_EQ(before.player(), 0);
    EXPECT_EQ(before.control, "step.png");
    EXPECT_EQ(after.shown, (table{30, 28, 25, 20, 15, 10}));  // jumped and ranked in one frame
    EXPECT_EQ(after.place, 1);
    EXPECT_EQ(after.control, "once.png");
    // It was counted into place 5 before it ranked, so the applause starts in the next frame.
    EXPECT_EQ(after.claps, 0);
    EXPECT_EQ(frames[firstShot + landingDelay + 1].claps, 1);

    EXPECT_EQ(sceneNo, sceneTitle);
    EXPECT_EQ(static_cast<int>(frames.size()), secondShot + landingDelay);
    EXPECT_EQ(fileTable(), (stored{30, 28, 25, 20, 15}));
}

struct landingCase {
    int x;
    int y;
    bool settles;
};

class scoreSceneLandingTest : public scoreSceneTest,
                              public ::testing::WithParamInterface<landingCase> {};

// The control is the picture's size in the top-right corner; its edges do not count.
TEST_P(scoreSceneLandingTest, onlyALandingStrictlyInsideTheControlCounts) {
    const landingCase c = GetParam();
    run(28, shotsAt({1}, 1 + landingDelay + 1, c.x, c.y));
    EXPECT_EQ(frames[1 + landingDelay].control, c.settles ? "once.png" : "step.png");
}

std::string landingName(const ::testing::TestParamInfo<landingCase>& info) {
    return "at" + std::to_string(info.param.x) + "_" + std::to_string(info.param.y);
}

INSTANTIATE_TEST_SUITE_P(edges, scoreSceneLandingTest,
                         ::testing::Values(landingCase{641, 1, true}, landingCase{799, 59, true},
                                           landingCase{640, 30, false}, landingCase{720, 0, false},
                                           landingCase{720, 60, false}),
                         landingName);

TEST_F(scoreSceneTest, escapeDuringTheCountSavesTheTableAsShown) {
    run(28, shotsAt({}, 164));
    EXPECT_EQ(sceneNo, sceneQuit);
    EXPECT_EQ(frames.back().shown, (table{30, 25, 20, 15, 12, 10}));
    EXPECT_EQ(fileTable(), (stored{30, 25, 20, 15, 12}));
}

TEST_F(scoreSceneTest, closingTheWindowSavesTheTableAsShown) {
    writeTable({40, 39, 38, 37, 11});
    headless::setScript([](int frame) {
        return headless::input{.closeWindow = frame == 163};  // the entry shows 12
    });
    score = 28;
    EXPECT_EXIT(
        {
            scoreScene();
            std::exit(7);  // not reached: the close ends the program in the scene
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fileTable(), (stored{40, 39, 38, 37, 12}));
}

TEST_F(scoreSceneTest, missingControlPictureLeavesNothingToLandOnButEscapeStillLeaves) {
    fs::remove("pic/step.png");
    run(28, shotsAt({1}, 60, 799, 1));
    EXPECT_EQ(sceneNo, sceneQuit);
    EXPECT_EQ(frames.back().player(), 0);  // the shot did not settle the count
    EXPECT_EQ(frames.back().control, "");  // strPhoto[0] is invalid and draws as nothing
}

}  // namespace
