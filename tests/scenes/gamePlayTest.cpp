// The game scene with a scripted player: shots score only during play and repaint their target,
// the display follows the shade and the shots left after a pickup, and a whole recorded game
// replays to the same score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/common.h"
#include "app/gameRandom.h"
#include "scenes/scenes.h"
#include "tests/scenes/gameLogReader.h"
#include "tests/scenes/gameSceneFiles.h"
#include "tests/support/callLog.h"
#include "tests/support/gameFixture.h"

namespace {

using headless::call;
using testing_support::callsNamed;

constexpr const char* infinity = "\xE2\x88\x9E";

class gamePlayTest : public testing_support::gameTest {
  protected:
    gamePlayTest() : gameTest(false) {}

    void SetUp() override {
        gameTest::SetUp();
        testing_support::writeGameSceneFiles();
        startGame(12345);
    }

    // A fresh kit with the shared pictures, the seed, and the game scene next with score 0.
    void startGame(unsigned seed) {
        headless::reset();
        loadShared();
        gameRandom::srand(seed);
        sceneNo = sceneGame;
        score = 0;
    }

    // A seed whose first cue, the scene's first rand draw, is 0: light shots on red targets.
    static unsigned seedWithFirstCueZero() {
        for (unsigned seed = 1;; ++seed) {
            gameRandom::srand(seed);
            if (gameRandom::rand() % 6 == 0) {
                return seed;
            }
        }
    }
};

bool hitSoundIn(const std::vector<call>& calls) {
    for (const call& c : callsNamed(calls, "StartSound")) {
        if (c.text == "./sound/onepoint.wav") {
            return true;
        }
    }
    return false;
}

struct shotCase {
    int fireFrame;
    bool scores;
};

void PrintTo(const shotCase& c, std::ostream* os) {
    *os << "fired at frame " << c.fireFrame;
}

class gameShotTest : public gamePlayTest, public ::testing::WithParamInterface<shotCase> {};

TEST_P(gameShotTest, aLightShotOnARedTargetScoresOnlyWhenItLandsDuringPlay) {
    const shotCase c = GetParam();
    startGame(seedWithFirstCueZero());
    game_log::player shooter(c.fireFrame, false);
    const int landing = c.fireFrame + 30;
    std::vector<call> landed;
    std::vector<call> after;
    std::vector<int> scores;
    headless::setScript([&](int f) {
        headless::input in = shooter.next(f);
        in.escape = f == landing + 2;
        return in;
    });
    headless::setFrameHook([&](int f, const std::vector<call>& calls) {
        scores.push_back(score);
        if (f == landing) {
            landed = calls;
        } else if (f == landing + 1) {
            after = calls;
        }
    });
    gameScene();

    ASSERT_TRUE(shooter.shot.has_value());
    const game_log::seenTarget aimed = *shooter.shot;
    ASSERT_EQ(aimed.colorType, 1);
    const game_log::seenFrame seen = game_log::readFrame(landed, {});
    const auto there = std::find_if(seen.targets.begin(), seen.targets.end(), [&](auto& t) {
        return t.x == aimed.x && t.y == aimed.y && t.kind == aimed.kind;
    });
    ASSERT_NE(there, seen.targets.end()) << "the target is where the player expected it";
    EXPECT_EQ(scores[landing - 1], 0);
    if (c.scores) {
        const int points = game_log::points(aimed.kind);
        EXPECT_EQ(scores[landing], points);
        EXPECT_EQ(there->color, cueColors[0]);  // repainted light red in the frame it is hit
        EXPECT_TRUE(hitSoundIn(landed));
        const auto marks = callsNamed(landed, "DrawImageCentered");
        EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](const call& m) {
            return m.text == "./pic/right.png" && m.args[0] == aimed.x && m.args[1] == aimed.y;
        }));
        EXPECT_EQ(game_log::readFrame(landed, {}).targets.size(), 12u);
    } else {
        EXPECT_EQ(scores[landing], 0);
        EXPECT_EQ(scores[landing + 1], 0);
        EXPECT_EQ(there->colorType, 1);
        EXPECT_FALSE(hitSoundIn(landed));
        // The shot was not used up: it still lies there a frame later, now of age 31.
        const auto discs = callsNamed(after, "DrawDisc");
        EXPECT_TRUE(std::any_of(discs.begin(), discs.end(), [&](const call& d) {
            return d.args[0] == aimed.x && d.args[1] == aimed.y && d.args[2] == 7;
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    byTimer, gameShotTest,
    ::testing::Values(shotCase{150, false},  // lands in the count-down
                      shotCase{210, false},  // lands at timer 3000, the item's launch frame
                      shotCase{211, true},   // lands at timer 2999, the first frame of play
                      shotCase{300, true}),
    [](const auto& info) { return "firedAtFrame" + std::to_string(info.param.fireFrame); });

TEST_F(gamePlayTest, restShowsInfinityOrTheShotsLeftInTheShadesColour) {
    // The right button at frames 100 and 150; one shot at the item at frame 260, landing on it
    // at age 60 in frame 320.
    game_log::player hunter(260, true);
    std::vector<std::vector<call>> frames;
    headless::setScript([&](int f) {
        headless::input in = hunter.next(f);
        if (f == 100 || f == 150) {
            in.buttons = MouseRight;
        }
        in.escape = f == 330;
        return in;
    });
    headless::setFrameHook([&](int, const std::vector<call>& calls) { frames.push_back(calls); });
    gameScene();

    std::string itemPicture;
    for (const call& c : callsNamed(frames[319], "DrawImageCentered")) {
        if (c.text.starts_with("./pic/item")) {
            itemPicture = c.text;
        }
    }
    ASSERT_FALSE(itemPicture.empty());
    const bool spread = itemPicture == "./pic/item1.png";
    const struct {
        int frame;
        std::string tens;  // or the infinity sign
        std::string units;
        Color color;
    } expected[] = {
        {0, infinity, "", RGBColor(255, 255, 255)},
        {99, infinity, "", RGBColor(255, 255, 255)},
        {100, infinity, "", RGBColor(0, 0, 0)},
        {149, infinity, "", RGBColor(0, 0, 0)},
        {150, infinity, "", RGBColor(255, 255, 255)},
        {319, infinity, "", RGBColor(255, 255, 255)},
        {320, spread ? "1" : "5", spread ? "5" : "0", RGBColor(255, 255, 255)},
        {329, spread ? "1" : "5", spread ? "5" : "0", RGBColor(255, 255, 255)},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE("frame " + std::to_string(e.frame));
        std::string tens;
        std::string units;
        for (const call& c : callsNamed(frames[e.frame], "DrawText")) {
            if (c.args[1] == 380) {
                (c.args[0] == 690 ? tens : units) = c.text;
                EXPECT_EQ(c.args[2], double(e.color));
            }
        }
        EXPECT_EQ(tens, e.tens);
        EXPECT_EQ(units, e.units);
    }
    EXPECT_EQ(score, 0);  // a pickup gives no points
}

// Plays a whole game with the hunting player and returns the final score.
int playWholeGame(std::vector<int>* hitFrames) {
    game_log::player hunter;
    headless::setScript([&](int f) { return hunter.next(f); });
    headless::setFrameHook([&](int f, const std::vector<call>& calls) {
        if (hitSoundIn(calls)) {
            hitFrames->push_back(f);
        }
    });
    gameScene();
    EXPECT_EQ(sceneNo, sceneScore);
    return score;
}

TEST_F(gamePlayTest, aRecordedGameReplaysToTheSameScore) {
    const int imagesBefore = headless::liveImages();
    std::vector<int> firstHits;
    const int first = playWholeGame(&firstHits);
    EXPECT_EQ(headless::liveImages(), imagesBefore);
    EXPECT_EQ(headless::liveSounds(), 0);
    EXPECT_EQ(headless::liveFonts(), 0);

    startGame(12345);
    std::vector<int> secondHits;
    const int second = playWholeGame(&secondHits);
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstHits, secondHits);
    ASSERT_FALSE(firstHits.empty());
    EXPECT_GE(firstHits.front(), 241);  // nothing scores before play
    // A recorded result of seed 12345 and this player, who picks up items of both kinds and
    // switches shades on the way. Re-record it only for an intended change of the game's rules
    // or of the order of its rand draws.
    EXPECT_EQ(first, 68);
}

}  // namespace
