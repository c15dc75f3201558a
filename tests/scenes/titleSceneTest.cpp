// The title scene: the start picture's hit area, leaving for the game or on Escape, the frame's
// layers, the music that repeats, and the release of everything the scene loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "aim/aim.h"
#include "app/common.h"
#include "platform/headless/headless.h"
#include "scenes/scenes.h"
#include "scenes/startButton.h"
#include "tests/aim/aimTestAccess.h"
#include "tests/support/gameFixture.h"
#include "tests/support/midiWriter.h"
#include "tests/support/pngWriter.h"

namespace {

using headless::call;

// Shots land 30 frames after firing, so a shot fired here lands in frame 35, and a scene left by
// that shot returns at the top of frame 36.
constexpr int startFrame = 5;  // the frame in which the scripted player fires

// Each test gets the shared fixture files plus a 200 x 100 start picture, four 32 x 32 pictures
// and a one-note music file, all written before loadShared runs.
class titleTest : public testing_support::gameTest {
  protected:
    titleTest() : gameTest(false) {}
    void SetUp() override {
        gameTest::SetUp();
        testing_support::writeAimFixtures();
        testing_support::writeSolidPng("pic/start.png", 200, 100, 0x00FF00FFu);
        for (const char* name : {"zu", "ve", "lo", "back"}) {
            testing_support::writeSolidPng(std::string("pic/") + name + ".png", 32, 32,
                                           0x0000FFFFu);
        }
        testing_support::writeOneNoteMidi("sound/BGM.mp3");  // the test kit looks only at its start
        loadShared();
    }
};

// One bullet for the start picture's hit test; pixelX and pixelY are screen pixels, which
// placeBullet receives multiplied by 100.
struct hitCase {
    const char* name;
    int pixelX;
    int pixelY;
    // Frames since the bullet was fired; 30 is the landing frame.
    int age;
    bool starts;
};

class startButtonHitTest : public titleTest, public ::testing::WithParamInterface<hitCase> {};

// Only a bullet whose age is exactly 30 and that lies inside the picture's area moves sceneNo to
// sceneGame. The cases at ages 29 and 31 show that both an earlier and a later frame leave the
// title in place.
TEST_P(startButtonHitTest, landedBulletOnThePictureStartsTheGame) {
    const hitCase c = GetParam();
    aim aim1;
    const startButton str;
    // Slot 11 is used; 301 becomes 30100 in the bullet's own units.
    testing_support::placeBullet(aim1, 11, c.pixelX * 100, c.pixelY * 100, c.age);
    aim1.landOnStartButton(str);
    EXPECT_EQ(sceneNo, c.starts ? sceneGame : sceneTitle);
}

// A 200 x 100 picture centred on (400, 450): columns 301-500 and rows 401-500 count.
INSTANTIATE_TEST_SUITE_P(area, startButtonHitTest,
                         ::testing::Values(hitCase{"leftmostColumn", 301, 450, 30, true},
                                           hitCase{"leftOfIt", 300, 450, 30, false},
                                           hitCase{"rightmostColumn", 500, 450, 30, true},
                                           hitCase{"rightOfIt", 501, 450, 30, false},
                                           hitCase{"topRow", 400, 401, 30, true},
                                           hitCase{"aboveIt", 400, 400, 30, false},
                                           hitCase{"bottomRow", 400, 500, 30, true},
                                           hitCase{"belowIt", 400, 501, 30, false},
                                           hitCase{"stillInFlight", 400, 450, 29, false},
                                           hitCase{"landedAFrameAgo", 400, 450, 31, false}),
                         [](const ::testing::TestParamInfo<hitCase>& info) {
                             // The case name becomes the test's name, so each name must be unique
                             // and valid as a test name.
                             return info.param.name;
                         });

// The picture is removed before startButton is built, so a bullet at its centre (40000, 45000,
// that is pixel 400, 450) landing at age 30 still leaves sceneNo at sceneTitle.
TEST_F(titleTest, missingStartPictureCannotBeHit) {
    std::filesystem::remove("pic/start.png");
    aim aim1;
    const startButton str;
    testing_support::placeBullet(aim1, 0, 40000, 45000, 30);
    aim1.landOnStartButton(str);
    EXPECT_EQ(sceneNo, sceneTitle);
}

struct leaveCase {
    const char* name;
    int mouseX;
    int mouseY;
    // A value of -1 never equals a frame number, so Escape is never pressed.
    int escapeAt;  // -1: never
    int scene;
    int frames;  // frames pumped when the scene returns
};

class titleLeaveTest : public titleTest, public ::testing::WithParamInterface<leaveCase> {};

// The script fires once at startFrame at the case's mouse position and presses Escape only on
// escapeAt. The hook inspects the landing frame, startFrame + 30. The scene must return with the
// expected scene, after the expected number of frames, and with 50 as its last wait.
TEST_P(titleLeaveTest, returnsAfterTheEndStepsWithTheNextScene) {
    const leaveCase c = GetParam();
    headless::setScript([c](int frame) {
        return headless::input{.mouseX = c.mouseX,
                               .mouseY = c.mouseY,
                               .buttons = frame == startFrame ? MouseLeft : 0,
                               .escape = frame == c.escapeAt};
    });
    bool landingFrameDrawn = false;
    headless::setFrameHook([&](int frame, const std::vector<call>& calls) {
        if (frame == startFrame + 30) {
            // In the layer test below, DrawImageFourCorners is the frame's last drawing call.
            // Finding it as the second-to-last call shows that frame 35 was drawn through to its
            // end.
            landingFrameDrawn =
                !calls.empty() && calls[calls.size() - 2].name == "DrawImageFourCorners";
        }
    });
    titleScene();
    EXPECT_EQ(sceneNo, c.scene);
    EXPECT_EQ(headless::frameNumber(), c.frames);
    ASSERT_FALSE(headless::waits().empty());
    EXPECT_EQ(headless::waits().back(), 50);
    // Only runs that went past frame 35 check the landing frame. shotElsewhere (80 frames) and
    // escapeWinsOverAPendingStart (36 frames) check it; escapeAtOnce (0 frames) does not.
    if (c.frames > startFrame + 30) {
        EXPECT_TRUE(landingFrameDrawn);
    }
}

INSTANTIATE_TEST_SUITE_P(
    shots, titleLeaveTest,
    ::testing::Values(
        // The shot lands in frame F + 30, which is still shown; the top of F + 31 leaves.
        leaveCase{"shotOnTheStartPicture", 400, 450, -1, sceneGame, startFrame + 31},
        leaveCase{"escapeWinsOverAPendingStart", 400, 450, startFrame + 31, sceneQuit,
                  startFrame + 31},
        leaveCase{"shotElsewhere", 100, 100, 80, sceneQuit, 80},
        leaveCase{"escapeAtOnce", 400, 450, 0, sceneQuit, 0}),
    [](const ::testing::TestParamInfo<leaveCase>& info) { return info.param.name; });

// Escape is held from the very first frame, so the score must already be 0 when the scene leaves.
TEST_F(titleTest, clearsTheScoreBeforeAnythingElse) {
    score = 123;
    headless::setInput({.escape = true});
    titleScene();
    EXPECT_EQ(score, 0);
    for (const call& c : headless::currentFrameCalls()) {
        EXPECT_NE(c.name, "ClearFrame");  // Escape leaves before anything is drawn
    }
}

// The names of a frame's drawing calls, with the picture file where there is one.
std::vector<std::string> layers(const std::vector<call>& calls) {
    std::vector<std::string> names;
    for (const call& c : calls) {
        // rfind with a start position of 0 only matches at the front, so this is a prefix test for
        // "Draw".
        if (c.name.rfind("Draw", 0) == 0 || c.name == "ClearFrame") {
            names.push_back(c.text.empty() ? c.name : c.name + " " + c.text);
        }
    }
    return names;
}

// Both shots are fired at (100, 100), away from the start picture. The first lands at frame 30 and
// is a mark by frame 45. The second, fired at 40, is five frames into its flight at frame 45. That
// places the first disc below the logos and the second above them.
TEST_F(titleTest, drawsMarksBelowTheLogoAndShotsInFlightAboveIt) {
    // Shots at frames 0 and 40 away from the button: at frame 45 one is a mark, one in flight.
    headless::setScript([](int frame) {
        return headless::input{.mouseX = 100,
                               .mouseY = 100,
                               .buttons = frame == 0 || frame == 40 ? MouseLeft : 0,
                               .escape = frame == 46};
    });
    std::vector<call> frame45;
    headless::setFrameHook([&](int frame, const std::vector<call>& calls) {
        if (frame == 45) {
            frame45 = calls;
        }
    });
    titleScene();
    const std::vector<std::string> expected = {"ClearFrame",
                                               "DrawRectangle",
                                               "DrawDisc",
                                               "DrawImageCentered ./pic/zu.png",
                                               "DrawImageCentered ./pic/ve.png",
                                               "DrawImageCentered ./pic/lo.png",
                                               "DrawImageCentered ./pic/start.png",
                                               "DrawDisc",
                                               "DrawImageCentered ./pic/aim1.png",
                                               "DrawImageFourCorners ./pic/back.png"};
    EXPECT_EQ(layers(frame45), expected);
    // For centred pictures, the first two arguments are the centre; the three logos sit in a row
    // at y = 200.
    const std::map<std::string, std::vector<double>> centres = {{"./pic/zu.png", {150, 200}},
                                                                {"./pic/ve.png", {400, 200}},
                                                                {"./pic/lo.png", {650, 200}},
                                                                {"./pic/start.png", {400, 450}}};
    for (const call& c : frame45) {
        if (c.name == "DrawRectangle") {
            const double yellow = RGBColor(240, 240, 100);
            // The rectangle covers the whole 800 x 600 screen in yellow.
            EXPECT_EQ(c.args, (std::vector<double>{0, 0, 800, 600, yellow, 1}));
        } else if (const auto it = centres.find(c.text); it != centres.end()) {
            EXPECT_EQ(std::vector<double>(c.args.begin(), c.args.begin() + 2), it->second)
                << c.text;
        }
    }
}

// The hook ends the music after frame 10 has been drawn. The scene notices this and starts the
// music again in frame 11, so music starts are expected only at frames 0 and 11.
TEST_F(titleTest, musicStartsWithTheSceneAndAgainWhenItEnds) {
    headless::setScript([](int frame) { return headless::input{.escape = frame == 20}; });
    std::vector<int> musicFrames;
    headless::setFrameHook([&](int frame, const std::vector<call>& calls) {
        for (const call& c : calls) {
            if (c.name == "StartMusicFile") {
                EXPECT_EQ(c.text, "./sound/BGM.mp3");
                musicFrames.push_back(frame);
            }
        }
        if (frame == 10) {
            headless::endMusic();
        }
    });
    titleScene();
    EXPECT_EQ(musicFrames, (std::vector<int>{0, 11}));
    EXPECT_EQ(headless::currentMusic(), "./sound/BGM.mp3");  // left playing for the game
    for (const call& c : headless::currentFrameCalls()) {
        EXPECT_NE(c.name, "HaltMusic");
    }
}

// The hook keeps the counts from the last frame drawn. The shot fired in frame 1 is still in
// flight when Escape leaves at frame 3. Afterwards every count must be back at its value from
// before the scene.
TEST_F(titleTest, releasesEveryPictureSoundAndFontItLoaded) {
    const int images = headless::liveImages();
    const int sounds = headless::liveSounds();
    const int fonts = headless::liveFonts();
    int imagesDuring = 0;
    int soundsDuring = 0;
    headless::setScript([](int frame) {
        return headless::input{.buttons = frame == 1 ? MouseLeft : 0, .escape = frame == 3};
    });
    headless::setFrameHook([&](int, const std::vector<call>&) {
        imagesDuring = headless::liveImages();
        soundsDuring = headless::liveSounds();
    });
    titleScene();
    EXPECT_EQ(imagesDuring, images + 7);  // three crosshairs, the start picture, three logos
    EXPECT_EQ(soundsDuring, sounds + 5);
    EXPECT_EQ(headless::liveImages(), images);
    EXPECT_EQ(headless::liveSounds(), sounds);
    EXPECT_EQ(headless::liveFonts(), fonts);
}

}  // namespace
