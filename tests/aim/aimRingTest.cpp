// The aim's bullet ring: the slot search, a full ring, the two drawing layers and the rectangle
// query.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aim/aim.h"
#include "platform/headless/headless.h"
#include "tests/aim/aimFixture.h"

namespace {

using namespace testing_support;

// One ring state: the slots holding a live bullet aged 5, the slot marked newest before the add,
// and the slot the new bullet must take.
struct slotCase {
    const char* name;
    std::vector<int> live;
    int newest;
    int chosen;
};

class aimSlotTest : public aimTest, public ::testing::WithParamInterface<slotCase> {};

// The search starts at the newest slot itself and walks forward, wrapping, to the first dead slot.
// With 0 to 3 live and newest 4, slot 4 is reused. With 39, 0 and 1 live and newest 39, it passes
// 39, 0 and 1 and takes 2.
TEST_P(aimSlotTest, newBulletTakesTheFirstFreeSlotFromTheNewest) {
    const slotCase c = GetParam();
    aim a;
    for (int s : c.live) {
        // Age 5 marks the bullets already there, so one that the add replaced would show age 0
        // instead.
        placeBullet(a, s, 100 * s, 0, 5);
    }
    aimTestAccess::setNewest(a, c.newest);
    aimTestAccess::addBullet(a, 0, 0);

    // The add also moves the newest mark to the slot it took.
    EXPECT_EQ(a.getNewest(), c.chosen);
    EXPECT_TRUE(a.bulletAt(c.chosen).isAlive());
    EXPECT_EQ(a.bulletAt(c.chosen).getAge(), 0);
    for (int s : c.live) {
        if (s != c.chosen) {
            EXPECT_EQ(a.bulletAt(s).getAge(), 5) << "slot " << s << " was replaced";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ring, aimSlotTest,
    ::testing::Values(slotCase{"nextAfterNewest", {0, 1, 2, 3, 4}, 4, 5},
                      slotCase{"deadNewestReused", {0, 1, 2, 3}, 4, 4},
                      slotCase{"wrapsPastThirtyNine", {39}, 39, 0},
                      slotCase{"skipsLiveSlotsAfterTheWrap", {39, 0, 1}, 39, 2},
                      slotCase{"emptyRing", {}, 0, 0}),
    [](const ::testing::TestParamInfo<slotCase>& info) { return info.param.name; });

// Every slot is live, so the shot has nowhere to go. No fire sound plays and the newest mark stays
// at 17, yet the rapid-mode busy period still begins and rest drops from 5 to 4.
TEST_F(aimTest, fullRingDropsTheShotButStillStartsTheBusyPeriodAndSpendsRest) {
    aim a;
    for (int s = 0; s < aim::ringSize; ++s) {
        placeBullet(a, s, 100 * s, 0, 5);
    }
    aimTestAccess::setNewest(a, 17);
    aimTestAccess::pickUp(a, aim::modeRapid, 5);
    headless::setInput({.buttons = MouseLeft});
    const std::vector<call> calls = step(a);

    for (const call& c : calls) {
        EXPECT_NE(c.name, "StartSound");
    }
    EXPECT_EQ(a.getNewest(), 17);
    EXPECT_TRUE(a.isBusy());
    EXPECT_EQ(a.getRest(), 4);
    // The update still ages every bullet from 5 to 6, which also shows that none was overwritten
    // by the dropped shot.
    for (int s = 0; s < aim::ringSize; ++s) {
        EXPECT_EQ(a.bulletAt(s).getAge(), 6) << "slot " << s;
    }
}

// Bullets aged 30 or more go in the back layer and younger ones in the front. Each layer walks
// back from newest slot 2 through 1, 0, 39 and on down to 3, skipping the killed slot 5. So the
// back layer gives 2, 0, 39 and the front gives 1, 3.
TEST_F(aimTest, drawsEachLayerFromTheNewestBackwardsAndTheCrosshairLast) {
    aim a;
    // This update puts the crosshair at the mouse, where the front layer later draws it.
    headless::setInput({.mouseX = 123, .mouseY = 45});
    step(a);
    // Slot: age. The x of each bullet names its slot.
    const int slots[][2] = {{0, 30}, {1, 10}, {2, 40}, {3, 29}, {5, 12}, {39, 50}};
    for (const auto& s : slots) {
        placeBullet(a, s[0], 100 * s[0], 0, s[1]);
    }
    aimTestAccess::slot(a, 5).kill(true);
    aimTestAccess::setNewest(a, 2);

    // A bullet launched at 100 * s hundredths sits at pixel s, so a disc's x gives back its slot.
    auto slotsDrawn = [](const std::vector<call>& discs) {
        std::vector<int> order;
        for (const call& c : discs) {
            order.push_back(static_cast<int>(c.args[0]));
        }
        return order;
    };
    EXPECT_EQ(slotsDrawn(drawn(a, false, "DrawDisc")), (std::vector<int>{2, 0, 39}));
    EXPECT_EQ(slotsDrawn(drawn(a, true, "DrawDisc")), (std::vector<int>{1, 3}));
    // The back layer draws no crosshair picture.
    EXPECT_TRUE(drawn(a, false, "DrawImageCentered").empty());

    a.draw(true);
    const call& crosshair = headless::currentFrameCalls().back();
    EXPECT_EQ(crosshair.name, "DrawImageCentered");
    EXPECT_EQ(crosshair.text, "./pic/aim1.png");
    // The image handle in args[4] is not fixed, so it is copied from the call itself. The rest
    // pins the mouse position, unit scale and zero angle.
    EXPECT_EQ(crosshair.args, (std::vector<double>{123, 45, 1.0, 0.0, crosshair.args[4], 1, 0}));
}

// A bullet in slot 7 at (x, y) hundredths of a pixel and of the given age; lands tells whether the
// rectangle query takes it.
struct rectCase {
    const char* name;
    int x;
    int y;
    int age;
    bool lands;
};

class aimLandInRectTest : public aimTest, public ::testing::WithParamInterface<rectCase> {};

// The rectangle (100, 100)-(200, 150) pixels spans 10000 to 20000 by 10000 to 15000 hundredths.
// Only points strictly inside count: 10000 misses and 10001 lands. Only a bullet of age exactly 30
// counts, not 29 or 31.
TEST_P(aimLandInRectTest, takesOnlyLandedBulletsStrictlyInside) {
    const rectCase c = GetParam();
    aim a;
    placeBullet(a, 7, c.x, c.y, c.age);
    EXPECT_EQ(a.landInRect(100, 100, 200, 150), c.lands);
    // A bullet the query takes is killed; any other bullet stays alive.
    EXPECT_EQ(a.bulletAt(7).isAlive(), !c.lands);
}

INSTANTIATE_TEST_SUITE_P(edges, aimLandInRectTest,
                         ::testing::Values(rectCase{"inside", 15000, 12500, 30, true},
                                           rectCase{"onLeftEdge", 10000, 12500, 30, false},
                                           rectCase{"justRightOfLeftEdge", 10001, 12500, 30, true},
                                           rectCase{"onRightEdge", 20000, 12500, 30, false},
                                           rectCase{"onTopEdge", 15000, 10000, 30, false},
                                           rectCase{"justAboveBottomEdge", 15000, 14999, 30, true},
                                           rectCase{"onBottomEdge", 15000, 15000, 30, false},
                                           rectCase{"stillInFlight", 15000, 12500, 29, false},
                                           rectCase{"landedAFrameAgo", 15000, 12500, 31, false}),
                         [](const ::testing::TestParamInfo<rectCase>& info) {
                             return info.param.name;
                         });

// Slots 3 and 30 lie inside the rectangle and slot 9, at (50, 50) pixels, lies outside. The second
// query finds nothing because the first one killed the landed bullets inside.
TEST_F(aimTest, landInRectKillsEveryLandedBulletInside) {
    aim a;
    placeBullet(a, 3, 15000, 12500, 30);
    placeBullet(a, 30, 11000, 11000, 30);
    placeBullet(a, 9, 5000, 5000, 30);
    EXPECT_TRUE(a.landInRect(100, 100, 200, 150));
    EXPECT_FALSE(a.bulletAt(3).isAlive());
    EXPECT_FALSE(a.bulletAt(30).isAlive());
    EXPECT_TRUE(a.bulletAt(9).isAlive());
    EXPECT_FALSE(a.landInRect(100, 100, 200, 150));
}

}  // namespace
