// The game scene over the headless kit: set-up and the order of a frame, the phases by the
// timer, scoring only during play, the head-up display, the item's launches, and the release of
// everything the scene made, whether the time runs out or Escape is held.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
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
constexpr double white = 0xFFFFFF;
constexpr int framesOfAGame = 3241;

int timerAt(int frame) {
    return 3240 - frame;
}

class gameSceneTest : public testing_support::gameTest {
  protected:
    gameSceneTest() : gameTest(false) {}

    void SetUp() override {
        gameTest::SetUp();
        testing_support::writeGameSceneFiles();
        loadShared();
        sceneNo = sceneGame;
        imagesBefore = headless::liveImages();
        soundsBefore = headless::liveSounds();
        fontsBefore = headless::liveFonts();
    }

    void play(headless::script s, std::function<void(int, const std::vector<call>&)> hook = {}) {
        headless::setScript(std::move(s));
        headless::setFrameHook(std::move(hook));
        gameScene();
    }

    void expectEverythingReleased() const {
        EXPECT_EQ(headless::liveImages(), imagesBefore);
        EXPECT_EQ(headless::liveSounds(), soundsBefore);
        EXPECT_EQ(headless::liveFonts(), fontsBefore);
    }

    int imagesBefore = 0;
    int soundsBefore = 0;
    int fontsBefore = 0;
};

headless::script idle() {
    return [](int) { return headless::input{}; };
}

// The picture and scale of the big count-down for a timer value, "" when none.
std::pair<std::string, double> countDownFor(int timer) {
    if (timer > 3210 || timer <= 3000) {
        return {"", 0};
    }
    if (timer <= 3030) {
        return {"./pic/go.png", 4.0};
    }
    return {"./pic/" + std::to_string((timer - 3031) / 60 + 1) + ".png", 5.0};
}

std::string textAt(const std::vector<call>& calls, int x, int y) {
    for (const call& c : callsNamed(calls, "DrawText")) {
        if (c.args[0] == x && c.args[1] == y) {
            return c.text;
        }
    }
    return "";
}

struct frameRecord {
    std::pair<std::string, double> countDown{"", 0};
    std::string clock;
    std::optional<int> itemX;
    int targetsOfColor[4] = {0, 0, 0, 0};
    int shapes[3] = {0, 0, 0};
};

frameRecord record(const std::vector<call>& calls) {
    frameRecord r;
    for (const call& c : callsNamed(calls, "DrawImageCentered")) {
        if (c.args[0] == 340 && c.args[1] == 300) {
            r.countDown = {c.text, c.args[2]};
        }
    }
    r.clock = textAt(calls, 690, 40) + textAt(calls, 730, 40);
    const game_log::seenFrame seen = game_log::readFrame(calls, {});
    for (const game_log::seenTarget& t : seen.targets) {
        ++r.targetsOfColor[t.colorType];
        ++r.shapes[static_cast<int>(t.kind)];
    }
    if (seen.item) {
        r.itemX = seen.item->first;
    }
    return r;
}

TEST_F(gameSceneTest, aQuietGameRunsItsPhasesByTheTimerAndReleasesEverything) {
    std::vector<frameRecord> frames;
    play(idle(), [&](int, const std::vector<call>& calls) { frames.push_back(record(calls)); });

    EXPECT_EQ(sceneNo, sceneScore);
    ASSERT_EQ(static_cast<int>(frames.size()), framesOfAGame);  // timer 3240 down to 0
    std::vector<int> launches;
    int shapesSeen[3] = {0, 0, 0};
    for (int f = 0; f < framesOfAGame; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const frameRecord& r = frames[f];
        ASSERT_EQ(r.countDown, countDownFor(timerAt(f)));
        ASSERT_EQ(r.clock, std::to_string(timerAt(f) / 600) + std::to_string(timerAt(f) / 60 % 10));
        for (int type = 1; type <= 3; ++type) {
            ASSERT_LE(r.targetsOfColor[type], 4);  // each colour keeps its four slots
        }
        ASSERT_EQ(r.targetsOfColor[0], 0);  // nothing hit without a shot
        if (r.itemX == -37) {
            launches.push_back(f);
        }
        for (int s = 0; s < 3; ++s) {
            shapesSeen[s] += r.shapes[s];
        }
    }
    EXPECT_EQ(frames[0].clock, "54");
    // Launched on timers 3000, 2400, ... 0, and moved once in the frame of the launch.
    EXPECT_EQ(launches, (std::vector<int>{240, 840, 1440, 2040, 2640, 3240}));
    EXPECT_FALSE(frames[239].itemX.has_value());
    EXPECT_GT(shapesSeen[1], 0);  // replacements bring squares and triangles
    EXPECT_GT(shapesSeen[2], 0);
    EXPECT_EQ(score, 0);
    expectEverythingReleased();
}

// Where each slot's first target is drawn in the first frame: the draws of set-up replayed (the
// cue, then per slot the speed and the free coordinate) and one step of flight.
std::vector<std::pair<int, int>> firstPositions(unsigned seed) {
    gameRandom::srand(seed);
    gameRandom::rand();
    std::vector<std::pair<int, int>> expected;
    for (int j = 0; j < 12; ++j) {
        const int speed = gameRandom::rand() % 3 + 2;
        const int free =
            j % 2 == 0 ? gameRandom::rand() % 400 + 160 : gameRandom::rand() % 720 + 40;
        const std::pair<int, int> at[4] = {
            {-40 + speed, free}, {free, 640 - speed}, {720 - speed, free}, {free, 80 + speed}};
        expected.push_back(at[j % 4]);
    }
    return expected;
}

class gameFirstFrameTest : public gameSceneTest {
  protected:
    // The calls of the scene's first frame, the game seeded with `seed`.
    std::vector<call> firstFrame(unsigned seed) {
        gameRandom::srand(seed);
        std::vector<call> first;
        play([](int f) { return headless::input{.escape = f == 1}; },
             [&](int f, const std::vector<call>& calls) {
                 if (f == 0) {
                     first = calls;
                 }
             });
        return first;
    }
};

TEST_F(gameFirstFrameTest, isDrawnBackToFront) {
    const std::vector<call> first = firstFrame(777);
    std::vector<std::string> names;
    for (const call& c : first) {
        names.push_back(c.name);
    }
    std::vector<std::string> order = {"StartMusicFile", "ClearFrame", "DrawRectangle"};
    order.insert(order.end(), 12, "DrawDisc");
    const std::vector<std::string> panels = {"DrawImageCentered", "DrawImageFourCorners",
                                             "DrawRectangle",     "DrawRectangle",
                                             "DrawRectangle",     "DrawText",
                                             "DrawText",          "DrawText",
                                             "DrawText",          "DrawText",
                                             "DrawText",          "DrawText",
                                             "DrawText",          "PumpWindowMessages"};
    order.insert(order.end(), panels.begin(), panels.end());
    EXPECT_EQ(names, order);
    EXPECT_EQ(first[2].args,
              (std::vector<double>{0, 120, 800, 600, double(RGBColor(120, 170, 240)), 1}));
    EXPECT_EQ(first[15].text, "./pic/aim1.png");  // the crosshair over the targets
    EXPECT_EQ(first[16].text, "./pic/back.png");
    EXPECT_EQ(first[17].args[4], double(RGBColor(230, 230, 230)));
    EXPECT_EQ(first[18].args,
              (std::vector<double>{680, 0, 800, 600, double(RGBColor(20, 210, 210)), 1}));
}

TEST_F(gameFirstFrameTest, showsEachSlotsTargetOneStepFromItsStartPoint) {
    const std::vector<std::pair<int, int>> expected = firstPositions(777);
    const std::vector<call> first = firstFrame(777);
    const game_log::seenFrame seen = game_log::readFrame(first, {});
    ASSERT_EQ(seen.targets.size(), 12u);
    for (int j = 0; j < 12; ++j) {
        EXPECT_EQ(std::make_pair(seen.targets[j].x, seen.targets[j].y), expected[j])
            << "slot " << j;
        EXPECT_EQ(seen.targets[j].colorType, j / 4 + 1);
    }
}

TEST_F(gameFirstFrameTest, showsTimeRestAndScoreInTheirPlaces) {
    score = 123;  // the scene does not reset it; its tens are printed in full
    const std::vector<call> first = firstFrame(777);
    // Labels in the first font made, numbers in the second.
    const auto texts = callsNamed(first, "DrawText");
    ASSERT_EQ(texts.size(), 8u);
    const double labelFont = texts[0].args[3];
    const double digitFont = texts[1].args[3];
    EXPECT_LT(labelFont, digitFont);
    const struct {
        std::string text;
        int x;
        int y;
        double font;
    } hud[] = {{"Time", 680, 0, labelFont},     {"5", 690, 40, digitFont},
               {"4", 730, 40, digitFont},       {"Rest", 680, 350, labelFont},
               {infinity, 690, 380, digitFont}, {"Score", 680, 500, labelFont},
               {"12", 690, 530, digitFont},     {"3", 730, 530, digitFont}};
    for (std::size_t i = 0; i < std::size(hud); ++i) {
        SCOPED_TRACE(hud[i].text);
        EXPECT_EQ(texts[i].text, hud[i].text);
        EXPECT_EQ(texts[i].args, (std::vector<double>{double(hud[i].x), double(hud[i].y), white,
                                                      hud[i].font, 0, 0}));
    }
}

TEST_F(gameSceneTest, escapeDuringTheCountDownLeavesAtOnceAndReleasesEverything) {
    play([](int f) { return headless::input{.escape = f == 100}; });
    EXPECT_EQ(sceneNo, sceneQuit);
    EXPECT_EQ(headless::frameNumber(), 100);
    const auto& after = headless::currentFrameCalls();
    EXPECT_TRUE(callsNamed(after, "ClearFrame").empty());  // nothing of that frame was drawn
    EXPECT_EQ(callsNamed(after, "HaltMusic").size(), 1u);
    expectEverythingReleased();
}

TEST_F(gameSceneTest, closingTheWindowEndsTheProgramAtTheEndOfThatFrame) {
    EXPECT_EXIT(
        {
            play([](int f) { return headless::input{.closeWindow = f == 50}; });
            std::exit(7);  // not reached: the scene ends the program itself
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
