// The aim: its resources, fire modes and busy periods, the reload animation, the shade toggle,
// the slot search of the bullet ring, the two drawing layers and the rectangle query.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "aim/aim.h"
#include "platform/headless/headless.h"
#include "tests/aim/aimTestAccess.h"
#include "tests/support/gameFixture.h"

namespace {

using headless::call;
using testing_support::placeBullet;

bool firedNow(const aim& a) {
    const bullet& b = a.bulletAt(a.getNewest());
    return b.isAlive() && b.getAge() == 0;
}

int countCalls(const std::vector<call>& calls, const std::string& name, int handle) {
    int n = 0;
    for (const call& c : calls) {
        n += c.name == name && c.args[0] == handle;
    }
    return n;
}

// The calls of one draw of the aim, only those named `name`.
std::vector<call> drawn(aim& a, bool front, const std::string& name) {
    const std::size_t before = headless::currentFrameCalls().size();
    a.draw(front);
    const std::vector<call>& calls = headless::currentFrameCalls();
    std::vector<call> picked;
    for (std::size_t i = before; i < calls.size(); ++i) {
        if (calls[i].name == name) {
            picked.push_back(calls[i]);
        }
    }
    return picked;
}

headless::script holdButtons(int buttons) {
    return [buttons](int) { return headless::input{.buttons = buttons}; };
}

class aimTest : public testing_support::gameTest {
  protected:
    aimTest() : gameTest(false) {}
    void SetUp() override {
        gameTest::SetUp();
        testing_support::writeAimFixtures();
    }

    // One frame: the aim's update, then the end of the frame. Returns the update's calls.
    static std::vector<call> step(aim& a) {
        a.update();
        std::vector<call> calls = headless::currentFrameCalls();
        PumpWindowMessages();
        return calls;
    }

    // Runs `frames` frames and returns those in which a shot was fired.
    static std::vector<int> shotFrames(aim& a, int frames) {
        std::vector<int> shots;
        for (int f = 0; f < frames; ++f) {
            step(a);
            if (firedNow(a)) {
                shots.push_back(f);
            }
        }
        return shots;
    }
};

TEST_F(aimTest, loadsItsPicturesAndSoundsAndReleasesThem) {
    std::optional<aim> a(std::in_place);
    EXPECT_EQ(headless::liveImages(), 3);
    EXPECT_EQ(headless::liveSounds(), 5);
    const char* files[5] = {"./sound/aim1.wav", "./sound/aim2.wav", "./sound/aim1.wav",
                            "./sound/reroad.wav", "./sound/onepoint.wav"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(headless::soundFile(aimTestAccess::sound(*a, i)), files[i]);
    }
    EXPECT_NE(aimTestAccess::sound(*a, 0), aimTestAccess::sound(*a, 2));
    EXPECT_EQ(a->getMode(), 0);
    EXPECT_EQ(a->getRest(), 0);
    EXPECT_EQ(a->getShade(), 1);
    EXPECT_FALSE(a->isBusy());

    headless::setInput({.buttons = MouseLeft});
    step(*a);  // the single shot's sound is still playing when the aim goes
    const int playing = aimTestAccess::sound(*a, 0);
    a.reset();
    const std::vector<call>& calls = headless::currentFrameCalls();
    ASSERT_EQ(calls.size(), 1u);  // only the playing sound is halted
    EXPECT_EQ(calls[0].name, "HaltSound");
    EXPECT_EQ(calls[0].args[0], playing);
    EXPECT_EQ(headless::liveImages(), 0);
    EXPECT_EQ(headless::liveSounds(), 0);
}

struct cadenceCase {
    int mode;
    int rest;
    int period;
};

class aimCadenceTest : public aimTest, public ::testing::WithParamInterface<cadenceCase> {};

TEST_P(aimCadenceTest, heldLeftButtonFiresOncePerBusyPeriod) {
    const cadenceCase c = GetParam();
    aim a;
    aimTestAccess::pickUp(a, c.mode, c.rest);
    headless::setScript(holdButtons(MouseLeft));
    const int p = c.period;
    EXPECT_EQ(shotFrames(a, 3 * p + 1), (std::vector<int>{0, p, 2 * p, 3 * p}));
    EXPECT_EQ(a.getRest(), c.rest == 0 ? 0 : c.rest - 4);
}

INSTANTIATE_TEST_SUITE_P(modes, aimCadenceTest,
                         ::testing::Values(cadenceCase{0, 0, 40}, cadenceCase{1, 15, 70},
                                           cadenceCase{2, 50, 10}),
                         [](const ::testing::TestParamInfo<cadenceCase>& info) {
                             return "mode" + std::to_string(info.param.mode);
                         });

class aimLastShotTest : public aimTest, public ::testing::WithParamInterface<int> {};

TEST_P(aimLastShotTest, isFollowedByASingleShotBusyPeriodWithoutTurnOrReload) {
    aim a;
    aimTestAccess::pickUp(a, GetParam(), 1);
    headless::setScript(holdButtons(MouseLeft));
    const int reload = aimTestAccess::sound(a, aim::reloadSound);
    std::vector<int> shots;
    for (int f = 0; f <= 40; ++f) {
        const std::vector<call> calls = step(a);
        if (firedNow(a)) {
            shots.push_back(f);
        }
        EXPECT_EQ(countCalls(calls, "StartSound", reload), 0) << "frame " << f;
        EXPECT_EQ(a.getAngle(), 0) << "frame " << f;
        if (f >= 1) {
            EXPECT_EQ(a.getMode(), 0) << "frame " << f;
        }
    }
    EXPECT_EQ(shots, (std::vector<int>{0, 40}));
    EXPECT_EQ(a.getRest(), 0);
}

INSTANTIATE_TEST_SUITE_P(specialModes, aimLastShotTest, ::testing::Values(1, 2));

TEST_F(aimTest, spreadReloadTurnsTheCrosshairAndSoundsAtFrameFifty) {
    aim a;
    aimTestAccess::pickUp(a, aim::modeSpread, 15);
    headless::setScript([](int frame) { return headless::input{.buttons = frame == 0}; });
    const int reload = aimTestAccess::sound(a, aim::reloadSound);
    struct checkpoint {
        int frame;
        int angle;
    };
    const checkpoint checkpoints[] = {{1, 0},     {40, 0},    {41, -205}, {42, -210}, {50, -250},
                                      {59, -295}, {60, -294}, {69, -285}, {70, 0}};
    std::vector<int> angles;
    std::vector<int> reloadFrames;
    for (int f = 0; f <= 70; ++f) {
        if (countCalls(step(a), "StartSound", reload) > 0) {
            reloadFrames.push_back(f);
        }
        angles.push_back(a.getAngle());
        if (f == 50) {
            a.draw(true);
            const call& crosshair = headless::currentFrameCalls().back();
            EXPECT_EQ(crosshair.text, "./pic/aim2.png");
            EXPECT_DOUBLE_EQ(crosshair.args[3], -250 * std::numbers::pi / 180.0);
        }
    }
    for (const checkpoint& c : checkpoints) {
        EXPECT_EQ(angles[c.frame], c.angle) << "frame " << c.frame;
    }
    EXPECT_EQ(reloadFrames, std::vector<int>{50});
    EXPECT_FALSE(a.isBusy());
}

struct pickupCase {
    int mode;
    int rest;
    int nextShot;     // the first shot after the pickup that came after frame 20
    int reloadFrame;  // -1: no reload sound
};

class aimPickupTest : public aimTest, public ::testing::WithParamInterface<pickupCase> {};

TEST_P(aimPickupTest, duringABusyPeriodRestartsTheCountUnderTheNewMode) {
    const pickupCase c = GetParam();
    aim a;
    headless::setScript(holdButtons(MouseLeft));
    const int reload = aimTestAccess::sound(a, aim::reloadSound);
    std::vector<int> shots;
    std::vector<int> reloads;
    for (int f = 0; f <= c.nextShot; ++f) {
        if (countCalls(step(a), "StartSound", reload) > 0) {
            reloads.push_back(f);
        }
        if (firedNow(a)) {
            shots.push_back(f);
        }
        if (f == 20) {
            aimTestAccess::pickUp(a, c.mode, c.rest);
        }
    }
    EXPECT_EQ(shots, (std::vector<int>{0, c.nextShot}));
    EXPECT_EQ(reloads, c.reloadFrame < 0 ? std::vector<int>{} : std::vector<int>{c.reloadFrame});
}

INSTANTIATE_TEST_SUITE_P(modes, aimPickupTest,
                         ::testing::Values(pickupCase{1, 15, 90, 70}, pickupCase{2, 50, 30, -1}),
                         [](const ::testing::TestParamInfo<pickupCase>& info) {
                             return "mode" + std::to_string(info.param.mode);
                         });

TEST_F(aimTest, spreadShotAddsNinePelletsEachWithItsFireSound) {
    aim a;
    aimTestAccess::pickUp(a, aim::modeSpread, 15);
    headless::setInput({.mouseX = 400, .mouseY = 300, .buttons = MouseLeft});
    std::srand(777);
    const std::vector<call> calls = step(a);

    int fireSounds = 0;
    for (const call& c : calls) {
        fireSounds += c.name == "StartSound" && c.text == "./sound/aim2.wav";
    }
    EXPECT_EQ(fireSounds, 9);
    EXPECT_EQ(a.getNewest(), 8);
    EXPECT_EQ(a.getRest(), 14);

    // The same draws replayed: angle first, then distance, ring by ring from the inside.
    std::srand(777);
    const int rings[3] = {10, 40, 70};
    int slot = 0;
    for (int k = 0; k < 3; ++k) {
        for (int n = 0; n < 2 * k + 1; ++n, ++slot) {
            const int degrees = std::rand() % 360;
            const double distance = std::rand() % rings[k] * 100.0;
            const double theta = degrees * (std::numbers::pi / 180.0);
            const bullet& b = a.bulletAt(slot);
            ASSERT_TRUE(b.isAlive()) << "slot " << slot;
            EXPECT_EQ(b.getX(), 40000 + static_cast<int>(std::trunc(std::cos(theta) * distance)))
                << "slot " << slot;
            EXPECT_EQ(b.getY(), 30000 + static_cast<int>(std::trunc(std::sin(theta) * distance)))
                << "slot " << slot;
            EXPECT_LT(std::hypot(b.getX() - 40000, b.getY() - 30000), rings[k] * 100.0);
        }
    }
    EXPECT_FALSE(a.bulletAt(9).isAlive());
}

TEST_F(aimTest, rightButtonTogglesTheShadeOncePerPressAndOnlyForNewShots) {
    aim a;
    aimTestAccess::pickUp(a, aim::modeRapid, 50);
    // Right held for frames 0-9 and 20-29; left pressed at frames 0 and 15.
    headless::setScript([](int f) {
        const bool right = f < 10 || (f >= 20 && f < 30);
        const bool left = f == 0 || f == 15;
        return headless::input{.buttons = (right ? MouseRight : 0) | (left ? MouseLeft : 0)};
    });
    for (int f = 0; f < 25; ++f) {
        step(a);
        EXPECT_EQ(a.getShade(), f < 20 ? 2 : 1) << "frame " << f;
    }
    // The shot of frame 0 left before that frame's toggle; the shot of frame 15 came after it.
    EXPECT_EQ(a.bulletAt(0).getShade(), 1);
    EXPECT_EQ(a.bulletAt(1).getShade(), 2);
    const std::vector<call> discs = drawn(a, true, "DrawDisc");
    ASSERT_EQ(discs.size(), 2u);  // newest first
    EXPECT_EQ(discs[0].args[3], RGBColor(30, 30, 30));
    EXPECT_EQ(discs[1].args[3], RGBColor(230, 230, 230));
}

struct slotCase {
    const char* name;
    std::vector<int> live;
    int newest;
    int chosen;
};

class aimSlotTest : public aimTest, public ::testing::WithParamInterface<slotCase> {};

TEST_P(aimSlotTest, newBulletTakesTheFirstFreeSlotFromTheNewest) {
    const slotCase c = GetParam();
    aim a;
    for (int s : c.live) {
        placeBullet(a, s, 100 * s, 0, 5);
    }
    aimTestAccess::setNewest(a, c.newest);
    aimTestAccess::addBullet(a, 0, 0);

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
    for (int s = 0; s < aim::ringSize; ++s) {
        EXPECT_EQ(a.bulletAt(s).getAge(), 6) << "slot " << s;
    }
}

TEST_F(aimTest, drawsEachLayerFromTheNewestBackwardsAndTheCrosshairLast) {
    aim a;
    headless::setInput({.mouseX = 123, .mouseY = 45});
    step(a);
    // Slot: age. The x of each bullet names its slot.
    const int slots[][2] = {{0, 30}, {1, 10}, {2, 40}, {3, 29}, {5, 12}, {39, 50}};
    for (const auto& s : slots) {
        placeBullet(a, s[0], 100 * s[0], 0, s[1]);
    }
    aimTestAccess::slot(a, 5).kill(true);
    aimTestAccess::setNewest(a, 2);

    auto slotsDrawn = [](const std::vector<call>& discs) {
        std::vector<int> order;
        for (const call& c : discs) {
            order.push_back(static_cast<int>(c.args[0]));
        }
        return order;
    };
    EXPECT_EQ(slotsDrawn(drawn(a, false, "DrawDisc")), (std::vector<int>{2, 0, 39}));
    EXPECT_EQ(slotsDrawn(drawn(a, true, "DrawDisc")), (std::vector<int>{1, 3}));
    EXPECT_TRUE(drawn(a, false, "DrawImageCentered").empty());

    a.draw(true);
    const call& crosshair = headless::currentFrameCalls().back();
    EXPECT_EQ(crosshair.name, "DrawImageCentered");
    EXPECT_EQ(crosshair.text, "./pic/aim1.png");
    EXPECT_EQ(crosshair.args, (std::vector<double>{123, 45, 1.0, 0.0, crosshair.args[4], 1, 0}));
}

struct rectCase {
    const char* name;
    int x;
    int y;
    int age;
    bool lands;
};

class aimLandInRectTest : public aimTest, public ::testing::WithParamInterface<rectCase> {};

TEST_P(aimLandInRectTest, takesOnlyLandedBulletsStrictlyInside) {
    const rectCase c = GetParam();
    aim a;
    placeBullet(a, 7, c.x, c.y, c.age);
    EXPECT_EQ(a.landInRect(100, 100, 200, 150), c.lands);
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
