// What the score scene draws and plays besides the count: the digits of each place, the crowd,
// the music, and that it releases all it loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/gameRandom.h"
#include "tests/scenes/scoreSceneFixture.h"
#include "tests/support/midiWriter.h"

namespace {

using namespace score_scene_testing;

// The player's score is 0, which ties the last stored 0 and stays below it, so it takes place 5 at
// x 685. A value's ones digit goes at the column x, its tens at x - 45 and the rest at x - 90.
// Values below 10 show one digit with no leading zero.
TEST_F(scoreSceneTest, drawsEachDigitInItsColumnAndThePlacesFontSize) {
    writeTable({1234, 105, 25, 7, 0});
    run(0, shotsAt({}, 1));
    std::vector<std::pair<std::string, int>> texts;  // text at its x, row by row
    std::map<int, int> fontOfRow;
    for (const headless::call& c : headless::lastFrameCalls()) {
        if (c.name == "DrawText") {
            // Every digit must be white.
            EXPECT_EQ(c.args[2], RGBColor(255, 255, 255));
            texts.emplace_back(c.text, static_cast<int>(c.args[0]));
            // Rows are keyed by y. The checks below require places 0 and 2 to share one size,
            // places 3 and 5 to share another, and the two sizes to differ.
            fontOfRow[static_cast<int>(c.args[1])] = static_cast<int>(c.args[3]);
        }
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"12", 310}, {"3", 355}, {"4", 400},  // 1234: v / 100 in full from x - 90
        {"1", 110},  {"0", 155}, {"5", 200},  // 105
        {"2", 595},  {"5", 640},              // 25
        {"7", 266},  {"0", 533}, {"0", 685},  // 7, 0 and the player's 0
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(fontOfRow[60], fontOfRow[205]);
    EXPECT_EQ(fontOfRow[400], fontOfRow[420]);
    EXPECT_NE(fontOfRow[60], fontOfRow[400]);
}

TEST_F(scoreSceneTest, crowdStandsInItsRowsAtItsDrawnPlacesAndHopsAtMostTenPixels) {
    // Each figure takes two draws, its x and then its period, in figure order. The test repeats
    // them from seed 777 and reseeds, so the scene's draws match.
    gameRandom::srand(777);
    std::vector<int> expectedX;
    for (int i = 0; i < 30; ++i) {
        expectedX.push_back(gameRandom::rand() % 700 + 50);
        gameRandom::rand();  // the figure's period
    }
    gameRandom::srand(777);
    std::vector<std::vector<std::pair<int, int>>> drawn;  // per frame, per figure
    headless::setFrameHook([&](int, const std::vector<headless::call>& calls) {
        drawn.emplace_back();
        for (const headless::call& c : calls) {
            // Figures are collected in draw order, so index i is the i-th figure in every frame.
            if (c.name == "DrawImageCentered" && endsWith(c.text, "char.png")) {
                drawn.back().emplace_back(static_cast<int>(c.args[0]), static_cast<int>(c.args[1]));
            }
        }
    });
    headless::setScript(shotsAt({}, 60));
    scoreScene();
    headless::setFrameHook({});

    ASSERT_EQ(drawn.size(), 60u);
    for (int i = 0; i < 30; ++i) {
        // The integer division gives each figure its own row: figure 0 stands at 530, figure 10 at
        // 553 and figure 29 at 596.
        const int standing = 530 + i * 23 / 10;
        // The starting values lie outside any y a figure is drawn at, so the first frame always
        // replaces them.
        int lowest = 0;
        int highest = 1000;
        for (const auto& frame : drawn) {
            ASSERT_EQ(frame.size(), 30u);
            EXPECT_EQ(frame[i].first, expectedX[i]) << "figure " << i;
            lowest = std::max(lowest, frame[i].second);
            highest = std::min(highest, frame[i].second);
        }
        EXPECT_EQ(lowest, standing) << "figure " << i;  // every period fits in 60 frames
        EXPECT_EQ(highest, standing - 10) << "figure " << i;
    }
}

TEST_F(scoreSceneTest, resultsMusicGivesWayToTheBackgroundMusicWhenItEnds) {
    testing_support::writeOneNoteMidi("sound/scoreBGM.mid");
    testing_support::writeOneNoteMidi("sound/BGM.mid");
    headless::setMusicLengthMs(200);
    run(0, shotsAt({}, 40));
    // Each time the 200 ms music runs out within the 40 frames, the background music starts again.
    EXPECT_EQ(headless::musicStarts(), 4);    // results once, then the background each 200 ms
    EXPECT_EQ(headless::currentMusic(), "");  // halted on the way out
}

TEST_F(scoreSceneTest, releasesEverythingItLoaded) {
    const int images = headless::liveImages();  // the shared pictures
    int duringImages = 0;
    int duringSounds = 0;
    int duringFonts = 0;
    // Each frame overwrites the counts, so the checks below see the scene's last frame.
    headless::setFrameHook([&](int, const std::vector<headless::call>&) {
        duringImages = headless::liveImages();
        duringSounds = headless::liveSounds();
        duringFonts = headless::liveFonts();
    });
    headless::setScript(shotsAt({}, 3));
    scoreScene();
    EXPECT_EQ(duringImages, images + 3);
    EXPECT_EQ(duringSounds, 2);
    EXPECT_EQ(duringFonts, 2);
    EXPECT_EQ(headless::liveImages(), images);
    EXPECT_EQ(headless::liveSounds(), 0);
    EXPECT_EQ(headless::liveFonts(), 0);
}

}  // namespace
