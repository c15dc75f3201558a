// The landing rules: which landed shots score on which targets under the cue, in which order,
// and how a shot lying on the item at age 60 changes the gun.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "aim/aim.h"
#include "app/common.h"
#include "objects/item.h"
#include "objects/target.h"
#include "tests/aim/aimTestAccess.h"
#include "tests/support/callLog.h"
#include "tests/support/gameFixture.h"

namespace {

using testing_support::callsNow;
using testing_support::placeBullet;

constexpr const char* hitSoundFile = "./sound/onepoint.wav";

int hitSoundsNow() {
    int n = 0;
    for (const headless::call& c : callsNow("StartSound")) {
        n += c.text == hitSoundFile;
    }
    return n;
}

class landingTest : public testing_support::gameTest {
  protected:
    landingTest() : gameTest(false) {}
    void SetUp() override {
        gameTest::SetUp();
        loadShared();
        testing_support::writeAimFixtures();
        aim1 = std::make_unique<aim>();
    }

    // A fresh kit, aim and score for the next case of a loop; the aim goes first so that it
    // releases its own handles, not the new kit's.
    void restart() {
        aim1.reset();
        headless::reset();
        score = 0;
        aim1 = std::make_unique<aim>();
    }

    // A real shot: the mouse at (x, y) pixels with the left button for one update, then 30
    // updates without buttons bring it to age 30.
    void landShotAt(int x, int y) {
        headless::setInput({.mouseX = x, .mouseY = y, .buttons = MouseLeft});
        aim1->update();
        headless::setInput({});
        for (int i = 0; i < 30; ++i) {
            aim1->update();
        }
    }

    std::unique_ptr<aim> aim1;
};

TEST_F(landingTest, cueCodeIsShadeTensAndColourUnits) {
    const int codes[] = {0, 11, 21, 12, 22, 13, 23, 0};  // cues -1 to 6
    for (int cue = -1; cue <= 6; ++cue) {
        EXPECT_EQ(aim1->cueCode(cue), codes[cue + 1]) << "cue " << cue;
    }
}

TEST_F(landingTest, aLightShotOnARedTargetScoresOnlyUnderTheLightRedCue) {
    for (int cue : {0, 1}) {
        SCOPED_TRACE("cue " + std::to_string(cue));
        restart();
        targetSquare red(400, 300, 1, 2, 0);
        target* targets[] = {&red};
        landShotAt(420, 310);
        const int slot = aim1->getNewest();
        ASSERT_EQ(aim1->bulletAt(slot).getAge(), 30);

        aim1->landOnTargets(targets, 1, cue);
        const bool scores = cue == 0;
        EXPECT_EQ(score, scores ? 2 : 0);
        EXPECT_EQ(red.isHit(), scores);
        EXPECT_EQ(aim1->bulletAt(slot).isAlive(), !scores);  // a shot not tested stays a mark
        EXPECT_EQ(hitSoundsNow(), scores ? 1 : 0);
        red.draw();
        const double drawnColor = callsNow("DrawRectangle").back().args[4];
        EXPECT_EQ(drawnColor, scores ? cueColors[0] : RGBColor(210, 30, 30));
    }
}

struct targetSpec {
    int x;  // pixels; a plain target, circle test, 1 point
    int y;
    int colorType;
    bool alreadyHit = false;
};

struct bulletSpec {
    int slot;
    int x;  // pixels
    int y;
    int shade = 1;
    int age = 30;
};

struct landingCase {
    std::string name;
    std::vector<targetSpec> targets;
    std::vector<bulletSpec> bullets;
    int cue;
    std::vector<bool> hitAfter;
    std::vector<bool> aliveAfter;  // per bullet, in the order listed
    int points;
};

const landingCase landingCases[] = {
    {"lowerSlotIsTestedFirst",
     {{400, 300, 1}},
     {{5, 400, 300}, {2, 410, 300}},
     0,
     {true},
     {true, false},
     1},
    {"earlierTargetTakesTheShot",
     {{400, 300, 1}, {410, 300, 1}},
     {{0, 405, 300}},
     0,
     {true, false},
     {false},
     1},
    {"hitTargetIsSkipped", {{400, 300, 1, true}}, {{0, 400, 300}}, 0, {true}, {true}, 0},
    {"wrongShadeIsNotTested", {{400, 300, 1}}, {{0, 400, 300, 2}}, 0, {false}, {true}, 0},
    {"wrongColourIsNotTested", {{400, 300, 2}}, {{0, 400, 300}}, 0, {false}, {true}, 0},
    {"darkShotUnderADarkCue", {{400, 300, 3}}, {{0, 400, 300, 2}}, 5, {true}, {false}, 1},
    {"missStaysAndHitsALaterTarget",
     {{100, 300, 1}, {400, 300, 1}},
     {{0, 400, 300}},
     0,
     {false, true},
     {false},
     1},
    {"onlyAge30Lands",
     {{400, 300, 1}},
     {{0, 400, 300, 1, 29}, {1, 400, 300, 1, 31}},
     0,
     {false},
     {true, true},
     0},
    {"eachTargetTakesItsOwnShot",
     {{100, 300, 1}, {400, 300, 1}},
     {{3, 400, 300}, {7, 100, 300}, {9, 400, 300}},
     0,
     {true, true},
     {false, false, true},
     2},
    {"cueOutOfRangeScoresNothing", {{400, 300, 1}}, {{0, 400, 300}}, 6, {false}, {true}, 0},
};

void PrintTo(const landingCase& c, std::ostream* os) {
    *os << c.name;
}

class landOnTargetsTest : public landingTest, public ::testing::WithParamInterface<landingCase> {};

TEST_P(landOnTargetsTest, landsShotsInTargetAndSlotOrder) {
    const landingCase& c = GetParam();
    std::vector<std::unique_ptr<target>> owned;
    std::vector<target*> targets;
    for (const targetSpec& t : c.targets) {
        owned.push_back(std::make_unique<target>(t.x, t.y, t.colorType, 2, 0));
        if (t.alreadyHit) {
            owned.back()->hitTest(t.x * 100, t.y * 100, 8);
        }
        targets.push_back(owned.back().get());
    }
    score = 0;
    for (const bulletSpec& b : c.bullets) {
        placeBullet(*aim1, b.slot, b.x * 100, b.y * 100, b.age, b.shade);
    }

    aim1->landOnTargets(targets.data(), static_cast<int>(targets.size()), c.cue);

    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(targets[i]->isHit(), c.hitAfter[i]) << "target " << i;
    }
    for (std::size_t i = 0; i < c.bullets.size(); ++i) {
        EXPECT_EQ(aim1->bulletAt(c.bullets[i].slot).isAlive(), c.aliveAfter[i])
            << "bullet in slot " << c.bullets[i].slot;
    }
    EXPECT_EQ(score, c.points);
    EXPECT_EQ(hitSoundsNow(), c.points);  // one hit sound per target hit
}

INSTANTIATE_TEST_SUITE_P(cases, landOnTargetsTest, ::testing::ValuesIn(landingCases),
                         [](const auto& info) { return info.param.name; });

class landOnItemTest : public landingTest {
  protected:
    // An item of the wanted type at (400, 300), flying right.
    void launchItem(int type) {
        do {
            powerUp.launch(400, 300, 3, 0);
        } while (powerUp.getType() != type);
    }

    item powerUp;
};

struct pickupCase {
    int dx;  // pixels from the item's centre
    int dy;
    int age;
    bool picks;
};

TEST_F(landOnItemTest, aShotOfAge60WithinHalfItsSizePicksTheItemUp) {
    // Radius 4, half the bullet's size: 641 is the limit of dx² + dy². With the full size 8 the
    // (25, 4) shot would pick up too; with 3 the (24, 8) one would not.
    const pickupCase cases[] = {
        {25, 0, 60, true},  {24, 8, 60, true}, {25, 4, 60, false},
        {26, 0, 60, false}, {0, 0, 30, false}, {0, 0, 59, false},
    };
    for (const pickupCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " age " +
                     std::to_string(c.age));
        restart();
        launchItem(2);
        placeBullet(*aim1, 4, (400 + c.dx) * 100, (300 + c.dy) * 100, c.age);
        aim1->landOnItem(powerUp);
        EXPECT_EQ(powerUp.isAlive(), !c.picks);
        EXPECT_EQ(aim1->bulletAt(4).isAlive(), !c.picks);  // a miss stays until it dies of age
        EXPECT_EQ(aim1->getMode(), c.picks ? 2 : 0);
        EXPECT_EQ(aim1->getRest(), c.picks ? 50 : 0);
    }
}

TEST_F(landOnItemTest, pickupSetsModeAndRestAndRestartsTheBusyCount) {
    for (int type : {1, 2}) {
        SCOPED_TRACE("type " + std::to_string(type));
        restart();
        // A spread shot fired and 45 frames into its reload: busy, turned crosshair.
        aimTestAccess::pickUp(*aim1, 1, 15);
        headless::setInput({.buttons = MouseLeft});
        aim1->update();
        headless::setInput({});
        for (int i = 0; i < 45; ++i) {
            aim1->update();
        }
        ASSERT_TRUE(aim1->isBusy());
        ASSERT_NE(aim1->getAngle(), 0);
        launchItem(type);
        placeBullet(*aim1, 30, 40000, 30000, 60);

        aim1->landOnItem(powerUp);
        EXPECT_EQ(aim1->getMode(), type);
        EXPECT_EQ(aim1->getRest(), type == 1 ? 15 : 50);  // refilled, even for the same mode
        EXPECT_EQ(aim1->getAnimCount(), 0);
        EXPECT_EQ(aim1->getAngle(), 0);
        EXPECT_TRUE(aim1->isBusy());
    }
}

TEST_F(landOnItemTest, laterShotsOnAPickedUpItemDieTooAndShotsOffItStay) {
    launchItem(1);
    placeBullet(*aim1, 1, 40000, 30000, 60);
    placeBullet(*aim1, 2, 40500, 30000, 60);
    placeBullet(*aim1, 3, 50000, 30000, 60);
    const std::size_t soundsBefore = callsNow("StartSound").size();
    aim1->landOnItem(powerUp);
    EXPECT_FALSE(powerUp.isAlive());
    EXPECT_FALSE(aim1->bulletAt(1).isAlive());
    EXPECT_FALSE(aim1->bulletAt(2).isAlive());
    EXPECT_TRUE(aim1->bulletAt(3).isAlive());
    EXPECT_EQ(aim1->getMode(), 1);
    EXPECT_EQ(callsNow("StartSound").size(), soundsBefore);  // a pickup is silent
}

}  // namespace
