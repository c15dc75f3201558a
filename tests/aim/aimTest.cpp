// The aim: its resources, fire modes and busy periods, the reload animation and the shade
// toggle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "aim/aim.h"
#include "app/gameRandom.h"
#include "platform/headless/headless.h"
#include "tests/aim/aimFixture.h"

namespace {

using namespace testing_support;

// The aim sits in an optional so the test can destroy it at a chosen point and read the calls its
// destructor makes.
TEST_F(aimTest, loadsItsPicturesAndSoundsAndReleasesThem) {
    std::optional<aim> a(std::in_place);
    EXPECT_EQ(headless::liveImages(), 3);
    EXPECT_EQ(headless::liveSounds(), 5);
    // The first and third sounds share one file, yet the check below shows they are loaded as
    // separate handles.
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
    // step already ended the frame, so the frame's calls after this hold only what the destructor
    // does.
    a.reset();
    const std::vector<call>& calls = headless::currentFrameCalls();
    ASSERT_EQ(calls.size(), 1u);  // only the playing sound is halted
    EXPECT_EQ(calls[0].name, "HaltSound");
    EXPECT_EQ(calls[0].args[0], playing);
    EXPECT_EQ(headless::liveImages(), 0);
    EXPECT_EQ(headless::liveSounds(), 0);
}

// period is the number of frames from one held-button shot to the next in that mode; rest is what
// the pickup gives.
struct cadenceCase {
    int mode;
    int rest;
    int period;
};

class aimCadenceTest : public aimTest, public ::testing::WithParamInterface<cadenceCase> {};

// Holding the button for 3 * period + 1 frames gives exactly four shots, at 0, p, 2p and 3p, each
// spending one of rest. Mode 2 fires at 0, 10, 20 and 30 and ends with 46. Mode 0 with rest 0
// keeps rest at 0.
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

// The shot at frame 0 spends the last round, and from frame 1 the aim is back in mode 0. The busy
// period that follows is the 40-frame single-shot one, so the next shot comes at 40. The crosshair
// never turns and no reload sound plays, even in mode 1.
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

// Only frame 0 presses the button. The crosshair stays still through frame 40, then turns by -5
// degrees a frame from -205 at 41 to -295 at 59. It comes back by 1 degree a frame to -285 at 69
// and is upright at 70, when the busy period ends. The reload sound plays only at frame 50.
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
        // At frame 50 the crosshair is the spread picture, drawn at -250 degrees converted to
        // radians.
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

// A pickup given at frame 20, while the 40-frame single-shot period started by the frame-0 shot is
// still running.
struct pickupCase {
    int mode;
    int rest;
    int nextShot;     // the first shot after the pickup that came after frame 20
    int reloadFrame;  // -1: no reload sound
};

class aimPickupTest : public aimTest, public ::testing::WithParamInterface<pickupCase> {};

// The pickup at frame 20 restarts the busy count, so the old period that would end at 40 is
// dropped. Mode 1 fires next at 20 + 70 = 90, with its reload sound at 20 + 50 = 70. Mode 2 fires
// at 20 + 10 = 30, with no reload.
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
    // The mouse at (400, 300) pixels is (40000, 30000) hundredths. Seeding the draw makes the
    // pellet positions repeatable.
    headless::setInput({.mouseX = 400, .mouseY = 300, .buttons = MouseLeft});
    gameRandom::srand(777);
    const std::vector<call> calls = step(a);

    int fireSounds = 0;
    for (const call& c : calls) {
        fireSounds += c.name == "StartSound" && c.text == "./sound/aim2.wav";
    }
    // Nine pellets fill slots 0 to 8 of the empty ring, each with its own fire sound, while rest
    // drops only once, from 15 to 14.
    EXPECT_EQ(fireSounds, 9);
    EXPECT_EQ(a.getNewest(), 8);
    EXPECT_EQ(a.getRest(), 14);

    // The same draws replayed: angle first, then distance, ring by ring from the inside.
    gameRandom::srand(777);
    // Pellet ring k holds 2k + 1 pellets (1, 3 and 5) and keeps each one closer than rings[k]
    // pixels. Its distance draw is rand() % rings[k] pixels in hundredths, so ring 0 reaches at
    // most 900 hundredths.
    const int rings[3] = {10, 40, 70};
    int slot = 0;
    for (int k = 0; k < 3; ++k) {
        for (int n = 0; n < 2 * k + 1; ++n, ++slot) {
            const int degrees = gameRandom::rand() % 360;
            const double distance = gameRandom::rand() % rings[k] * 100.0;
            const double theta = degrees * (std::numbers::pi / 180.0);
            const bullet& b = a.bulletAt(slot);
            ASSERT_TRUE(b.isAlive()) << "slot " << slot;
            // Each offset is truncated toward zero before it is added to the aim's position.
            EXPECT_EQ(b.getX(), 40000 + static_cast<int>(std::trunc(std::cos(theta) * distance)))
                << "slot " << slot;
            EXPECT_EQ(b.getY(), 30000 + static_cast<int>(std::trunc(std::sin(theta) * distance)))
                << "slot " << slot;
            EXPECT_LT(std::hypot(b.getX() - 40000, b.getY() - 30000), rings[k] * 100.0);
        }
    }
    // There is no tenth pellet.
    EXPECT_FALSE(a.bulletAt(9).isAlive());
}

// The shade flips once per press of the right button, not on every held frame: to 2 at frame 0,
// then back to 1 at frame 20.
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
    // After 25 frames both shots are younger than 30, so both are in the front layer. Shade 1
    // draws light (230) and shade 2 dark (30).
    const std::vector<call> discs = drawn(a, true, "DrawDisc");
    ASSERT_EQ(discs.size(), 2u);  // newest first
    EXPECT_EQ(discs[0].args[3], RGBColor(30, 30, 30));
    EXPECT_EQ(discs[1].args[3], RGBColor(230, 230, 230));
}

}  // namespace
