// The power-up: its launch, flight and bounds, its picture per type, the pickup radius, and the
// pictures it owns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/gameRandom.h"
#include "objects/item.h"
#include "tests/support/callLog.h"
#include "tests/support/gameFixture.h"
#include "tests/support/pngWriter.h"

namespace {

using testing_support::callsNow;

// Each test builds its items in a scratch folder that already holds the two pictures an item
// loads: red for type 1, green for type 2.
class itemTest : public testing_support::gameTest {
  protected:
    itemTest() : gameTest(false) {}
    void SetUp() override {
        gameTest::SetUp();
        std::filesystem::create_directory(dir.file("pic"));
        testing_support::writeSolidPng(dir.file("pic/item1.png"), 4, 4, 0xff0000ff);
        testing_support::writeSolidPng(dir.file("pic/item2.png"), 4, 4, 0x00ff00ff);
    }

    // Where the item is drawn now, in pixels, and the picture file it shows.
    struct drawn {
        int x;
        int y;
        double scale;
        std::string picture;
    };
    // Draws the item and reads the newest DrawImageCentered call from the headless log, where
    // arguments 0 to 2 are x, y and scale and the text is the file drawn.
    drawn drawNow(item& it) {
        it.draw();
        const headless::call c = callsNow("DrawImageCentered").back();
        return {int(c.args[0]), int(c.args[1]), c.args[2], c.text};
    }
};

// The constructor loads both pictures at once, two live images whatever type is drawn later, and
// the destructor frees both.
TEST_F(itemTest, isBuiltAsleepWithBothPicturesLoaded) {
    const int before = headless::liveImages();
    {
        item it;
        EXPECT_FALSE(it.isAlive());
        EXPECT_EQ(headless::liveImages(), before + 2);
    }
    EXPECT_EQ(headless::liveImages(), before);
}

// Seeding with 99 twice lets the test see first the value launch should take and then the one
// after it. If launch drew more or fewer values, the next rand would differ. The type is rand() %
// 2 + 1, so 1 or 2.
TEST_F(itemTest, launchDrawsTheTypeFromOneRandAndFliesRight) {
    gameRandom::srand(99);
    const int expectedType = gameRandom::rand() % 2 + 1;
    const int next = gameRandom::rand();
    gameRandom::srand(99);
    item it;
    it.launch(-40, 300, 3, 0);
    EXPECT_EQ(gameRandom::rand(), next);  // exactly one draw
    EXPECT_TRUE(it.isAlive());
    EXPECT_EQ(it.getType(), expectedType);

    const drawn atLaunch = drawNow(it);
    EXPECT_EQ(atLaunch.x, -40);
    EXPECT_EQ(atLaunch.y, 300);
    EXPECT_EQ(atLaunch.scale, 0.6);
    EXPECT_EQ(atLaunch.picture, "./pic/item" + std::to_string(expectedType) + ".png");
    // Speed 3 at angle 0 moves 3 pixels right per update: -40 becomes -37.
    it.update();
    EXPECT_EQ(drawNow(it).x, -37);
}

TEST_F(itemTest, fliesForTwoHundredSixtyUpdatesAndStopsOnTheNext) {
    item it;
    it.launch(-40, 300, 3, 0);
    // 260 updates of 3 pixels take x from -40 to 740, still in flight; the next update, to 743,
    // ends it.
    for (int i = 0; i < 260; ++i) {
        it.update();
    }
    EXPECT_TRUE(it.isAlive());
    EXPECT_EQ(drawNow(it).x, 740);
    it.update();
    EXPECT_FALSE(it.isAlive());
}

TEST_F(itemTest, everyLaunchPlacesItAfreshAndDrawsANewType) {
    item it;
    gameRandom::srand(5);
    int types[2] = {0, 0};
    for (int i = 0; i < 40; ++i) {  // launches without any pickup in between
        it.launch(100, 200 + i, 3, 90);
        ++types[it.getType() - 1];
        const drawn d = drawNow(it);
        EXPECT_EQ(d.picture, "./pic/item" + std::to_string(it.getType()) + ".png");
        EXPECT_EQ(d.y, 200 + i);
    }
    EXPECT_GT(types[0], 0);
    EXPECT_GT(types[1], 0);
    // Angle 90 lowers y: the last launch at 239 moves to 236.
    it.update();  // angle 90 flies up the screen
    EXPECT_EQ(drawNow(it).y, 239 - 3);
}

struct pickupCase {
    int dx;  // pixels from the centre
    int dy;
    bool picks;
};

TEST_F(itemTest, pickupRadiusIsTheSumOfTheSquares) {
    const pickupCase cases[] = {
        {25, 0, true},   // 625 < 641
        {25, 4, false},  // 641 is not less than 641
        {26, 0, false}, {0, -25, true}, {-25, 0, true}, {18, 17, true}, {19, 17, false},
    };
    for (const pickupCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        item it;
        it.launch(-40, 300, 3, 0);
        // Positions go in hundredths of a pixel, so -4000, 30000 is the launch point -40, 300. A
        // pickup needs dx² + dy² below 641, and it puts the item to sleep.
        EXPECT_EQ(it.hitTest(-4000 + c.dx * 100, 30000 + c.dy * 100, 4), c.picks);
        EXPECT_EQ(it.isAlive(), !c.picks);
    }
}

// A sleeping item still answers hitTest by distance alone. The offset is truncated to whole pixels
// first, so 2599 counts as 25 (625 < 641) and 2600 as 26 (676).
TEST_F(itemTest, aSleepingItemIsStillTestedAndStaysAsleep) {
    item it;
    it.launch(-40, 300, 3, 0);
    ASSERT_TRUE(it.hitTest(-4000, 30000, 4));
    ASSERT_FALSE(it.isAlive());
    EXPECT_TRUE(it.hitTest(-4000 + 2599, 30000, 4));  // truncated to 25 pixels
    EXPECT_FALSE(it.isAlive());
    EXPECT_FALSE(it.hitTest(-4000 + 2600, 30000, 4));
    EXPECT_FALSE(it.isAlive());
}

}  // namespace
