// The SDL kit's mute: the M key silences the mixed output (the disk audio driver's file holds
// nothing but zeros while muted) without the game's sounds noticing, and the choice is kept in
// the settings file for the next start.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/sdlAudio.h"
#include "tests/support/scratchDir.h"
#include "tests/support/wavWriter.h"

namespace sdl_tests {
namespace {

constexpr int toneMs = 200;

class muteTest : public ::testing::Test {
  protected:
    muteTest() : dir(false) {}

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        ASSERT_TRUE(testing_support::writeToneWav(dir.file("tone.wav"), toneMs));
        settings = dir.file("data/zuvelo/Settings.txt");  // its folder is made at the first save
        SetKitSettingsFile(settings.c_str());
    }
    void TearDown() override {
        if (sdlkit::isMuted()) {
            SetKitSettingsFile(nullptr);
            sdlkit::toggleMute();  // the next test starts with sound
        }
        PlatformEnd();
        SetKitSettingsFile(nullptr);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void start(const std::string& name) {
        output = dir.file(name);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        ASSERT_EQ(PlatformInit(), 0);
    }

    // The M key as the window system sends it, taken in by the frame's pump.
    static void pressM() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_M;
        e.key.keysym.sym = SDLK_m;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        PumpWindowMessages();
    }

    // Plays the tone to its end, as the game would see it, closes the device and gives the
    // loudest sample of the mixed output.
    int loudestOfATone() {
        const int tone = LoadSoundFile(dir.file("tone.wav").c_str(), 1, -1);
        EXPECT_EQ(StartSound(tone, 1, 1), 0);
        EXPECT_EQ(SoundIsPlaying(tone), 1);  // muted or not, the game hears its sound play
        for (int waited = 0; SoundIsPlaying(tone) == 1 && waited < 5000; waited += 10) {
            WaitMs(10);
        }
        EXPECT_EQ(SoundIsPlaying(tone), 0);
        PlatformEnd();
        const auto mixed = testing_support::readMixedOutput(output);
        EXPECT_GT(mixed.bytes, 44100u * 4 * toneMs / 1000);
        return mixed.loudest;
    }

    std::string settingsText() const {
        std::ifstream in(settings);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testing_support::scratchDir dir;
    std::string output;
    std::string settings;
};

TEST_F(muteTest, MSilencesTheMixAndIsKeptForTheNextStart) {
    start("before.raw");
    pressM();
    EXPECT_EQ(loudestOfATone(), 0);
    EXPECT_EQ(settingsText(), "mute=1\n");

    start("next.raw");  // the choice comes back from the settings file
    EXPECT_TRUE(sdlkit::isMuted());
    EXPECT_EQ(loudestOfATone(), 0);

    start("unmuted.raw");
    pressM();
    EXPECT_GT(loudestOfATone(), 6000);  // the tone's amplitude is 12000
    EXPECT_EQ(settingsText(), "mute=0\n");
}

TEST_F(muteTest, AnUnreadableOrStrangeSettingsFileLeavesTheSoundOn) {
    for (const char* text : {"", "mute=yes\n", "\x7f\x45LF"}) {
        std::ofstream(dir.file("odd.txt")) << text;
        SetKitSettingsFile(dir.file("odd.txt").c_str());
        start("odd.raw");
        EXPECT_FALSE(sdlkit::isMuted()) << text;
        PlatformEnd();
    }
    // A settings file that cannot be written: the mute still holds until the game ends.
    SetKitSettingsFile("/proc/no/Settings.txt");
    start("unwritable.raw");
    pressM();
    EXPECT_TRUE(sdlkit::isMuted());
    EXPECT_EQ(loudestOfATone(), 0);
}

}  // namespace
}  // namespace sdl_tests
