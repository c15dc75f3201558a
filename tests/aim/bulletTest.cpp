// A bullet's life and its shrinking disc.
#include <gtest/gtest.h>

#include <string>

#include "aim/bullet.h"
#include "platform/headless/headless.h"
#include "tests/support/gameFixture.h"

namespace {

using testing_support::gameTest;

// The disc drawn for a bullet: the one DrawDisc call of bullet::draw.
headless::call drawnDisc(const bullet& b) {
    // Counting the calls that exist before the draw isolates this bullet's own calls. If draw adds
    // none, an empty call is returned, so the caller's checks fail instead of reading an unrelated
    // call.
    const std::size_t before = headless::currentFrameCalls().size();
    b.draw();
    const std::vector<headless::call>& calls = headless::currentFrameCalls();
    EXPECT_EQ(calls.size(), before + 1);
    return calls.size() > before ? calls.back() : headless::call{};
}

// Every age from firstAge to lastAge draws this same radius.
struct radiusCase {
    int firstAge;
    int lastAge;
    int radius;
};

class bulletRadiusTest : public gameTest, public ::testing::WithParamInterface<radiusCase> {};

// The radius is 12 at launch and 11 for ages 1 to 7. It then falls by one every seven or eight
// ages, down to 4 at ages 53 to 60. The position (12345, 6789) hundredths is drawn at pixel (123,
// 67).
TEST_P(bulletRadiusTest, shrinksWithAge) {
    const radiusCase c = GetParam();
    bullet b;
    b.launch(12345, 6789, RGBColor(230, 230, 230), 1);
    // Drawing before the tick keeps the loop counter equal to the bullet's age.
    for (int age = 0; age <= c.lastAge; ++age) {
        if (age >= c.firstAge) {
            const headless::call disc = drawnDisc(b);
            ASSERT_EQ(disc.name, "DrawDisc");
            EXPECT_EQ(disc.args[2], c.radius) << "age " << age;
            EXPECT_EQ(disc.args[0], 123);
            EXPECT_EQ(disc.args[1], 67);
            EXPECT_EQ(disc.args[3], RGBColor(230, 230, 230));
            EXPECT_EQ(disc.args[4], 1);
        }
        b.tick();
    }
}

INSTANTIATE_TEST_SUITE_P(byAge, bulletRadiusTest,
                         ::testing::Values(radiusCase{0, 0, 12}, radiusCase{1, 7, 11},
                                           radiusCase{8, 15, 10}, radiusCase{16, 22, 9},
                                           radiusCase{23, 30, 8}, radiusCase{31, 37, 7},
                                           radiusCase{38, 45, 6}, radiusCase{46, 52, 5},
                                           radiusCase{53, 60, 4}),
                         [](const ::testing::TestParamInfo<radiusCase>& info) {
                             return "ages" + std::to_string(info.param.firstAge) + "to" +
                                    std::to_string(info.param.lastAge);
                         });

class bulletTest : public gameTest {};

// A bullet never launched is dead, at 0, with size 8. Once launched it stays alive through age 60
// and dies at the tick that takes it to 61.
TEST_F(bulletTest, livesFromLaunchToAgeSixtyAndDiesAtTheNextTick) {
    bullet b;
    EXPECT_FALSE(b.isAlive());
    EXPECT_EQ(b.getX(), 0);
    EXPECT_EQ(b.getAge(), 0);
    EXPECT_EQ(b.getSize(), 8);

    b.launch(500, -700, RGBColor(30, 30, 30), 2);
    EXPECT_TRUE(b.isAlive());
    EXPECT_EQ(b.getX(), 500);
    EXPECT_EQ(b.getY(), -700);
    EXPECT_EQ(b.getShade(), 2);
    for (int i = 0; i < 60; ++i) {
        b.tick();
    }
    EXPECT_TRUE(b.isAlive());
    EXPECT_EQ(b.getAge(), 60);
    b.tick();
    EXPECT_FALSE(b.isAlive());
    EXPECT_EQ(b.getAge(), 61);
}

// kill takes a boolean and kills only on true, so a hit test's answer can be passed straight in.
TEST_F(bulletTest, killTakesTheHitTestsAnswer) {
    bullet b;
    b.launch(0, 0, 0, 1);
    b.kill(false);
    EXPECT_TRUE(b.isAlive());
    b.kill(true);
    EXPECT_FALSE(b.isAlive());
}

// -150 and -199 hundredths both give pixel -1, not -2, because the division truncates toward zero
// instead of flooring.
TEST_F(bulletTest, pixelPositionTruncatesTowardZero) {
    bullet b;
    b.launch(-150, -199, 0, 1);
    const headless::call disc = drawnDisc(b);
    EXPECT_EQ(disc.args[0], -1);
    EXPECT_EQ(disc.args[1], -1);
}

}  // namespace
