// The test kit itself: the other tests trust its pictures, sounds, fonts, clock and script.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/pngWriter.h"
#include "tests/support/scratchDir.h"
#include "tests/support/wavWriter.h"

namespace {

using testing_support::scratchDir;

// Resetting before each test makes the live counts and the clock start from nothing.
class headlessKitTest : public ::testing::Test {
  protected:
    void SetUp() override { headless::reset(); }
    scratchDir dir{false};
};

TEST_F(headlessKitTest, picturesHaveTheirRealSizeAndBadFilesGiveMinusOne) {
    ASSERT_TRUE(testing_support::writeSolidPng("a.png", 200, 90, 0xFF0000FF));
    const int image = LoadImageFile("a.png", 0);
    ASSERT_NE(image, -1);
    int w = 0, h = 0;
    EXPECT_EQ(QueryImageSize(image, &w, &h), 0);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 90);
    // Counts loaded pictures; the failed load just below adds none, and the release brings the
    // count back to zero.
    EXPECT_EQ(headless::liveImages(), 1);
    EXPECT_EQ(LoadImageFile("missing.png", 0), -1);
    EXPECT_EQ(QueryImageSize(-1, &w, &h), -1);
    EXPECT_EQ(ReleaseImage(image, 0), 0);
    EXPECT_EQ(headless::liveImages(), 0);
}

// Exactly MaxFonts creations succeed and the next one is refused.
TEST_F(headlessKitTest, fontsStopAtForty) {
    for (int i = 0; i < MaxFonts; ++i) {
        ASSERT_NE(CreateFontToHandle(nullptr, 20, 3, -1, -1, -1, 0, -1, -1), -1);
    }
    EXPECT_EQ(CreateFontToHandle(nullptr, 20, 3, -1, -1, -1, 0, -1, -1), -1);
    EXPECT_EQ(headless::liveFonts(), MaxFonts);
}

TEST_F(headlessKitTest, soundsPlayForTheirLengthOnTheVirtualClock) {
    ASSERT_TRUE(testing_support::writeToneWav("t.wav", 100));
    const int sound = LoadSoundFile("t.wav", 3, -1);
    ASSERT_NE(sound, -1);
    EXPECT_EQ(SoundIsPlaying(sound), 0);
    StartSound(sound, 1, 1);
    // At 99 ms of a 100 ms tone it still plays; one more millisecond, reaching its full length,
    // ends it.
    headless::advanceClock(99);
    EXPECT_EQ(SoundIsPlaying(sound), 1);
    headless::advanceClock(1);
    EXPECT_EQ(SoundIsPlaying(sound), 0);
    StartSound(sound, 1, 1);
    HaltSound(sound);
    EXPECT_EQ(SoundIsPlaying(sound), 0);
    EXPECT_EQ(LoadSoundFile("missing.wav", 3, -1), -1);
}

// A WAV file of lengthMs of 16-bit mono silence at 44.1 kHz, its sound data behind a chunk of
// padBytes that the kit must step over.
void writePaddedWav(const std::string& path, std::uint32_t padBytes, int lengthMs) {
    // 44100 samples a second at 2 bytes each; for 250 ms, dataBytes = 88200 * 250 / 1000 = 22050.
    const std::uint32_t byteRate = 44100 * 2;
    const std::uint32_t dataBytes = byteRate * static_cast<std::uint32_t>(lengthMs) / 1000;
    std::string bytes;
    auto text = [&](const char* four) { bytes.append(four, 4); };
    auto le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    text("RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the LIST header (8), the
    // padding plus its even-up byte, the fmt header and body (8 + 16), and the data header and
    // data (8 + dataBytes).
    le(4 + 8 + padBytes + (padBytes & 1) + 8 + 16 + 8 + dataBytes, 4);
    text("WAVE");
    text("LIST");
    le(padBytes, 4);
    // RIFF chunks end on an even offset, so an odd padBytes gets one extra zero byte, while the
    // LIST size field keeps padBytes itself.
    bytes.append(padBytes + (padBytes & 1), '\0');
    text("fmt ");
    le(16, 4);
    le(1, 2);  // PCM
    le(1, 2);  // mono
    le(44100, 4);
    le(byteRate, 4);
    // Block align of 2 bytes per mono 16-bit sample, then 16 bits per sample.
    le(2, 2);
    le(16, 2);
    text("data");
    le(dataBytes, 4);
    bytes.append(dataBytes, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(headlessKitTest, soundLengthsAreFoundWhereverTheHeadersLieWithinTheHead) {
    struct wavCase {
        std::uint32_t padBytes;
        bool loads;
    };
    // Headers at the start, across the first read's end, past it, and past the head read at all.
    const wavCase cases[] = {{0, true}, {4063, true}, {4071, true}, {10001, true}, {70000, false}};
    for (const wavCase& c : cases) {
        SCOPED_TRACE(c.padBytes);
        writePaddedWav("p.wav", c.padBytes, 250);
        // Every layout is checked both with full loading and with checking only, each after its
        // own reset.
        for (const bool checkingOnly : {false, true}) {
            headless::reset();
            headless::setCheckingOnly(checkingOnly);
            const int sound = LoadSoundFile("p.wav", 1, -1);
            // With 70000 bytes of padding the headers lie beyond what the kit reads, so the load
            // fails in both modes.
            if (!c.loads) {
                EXPECT_EQ(sound, -1);
                continue;
            }
            ASSERT_NE(sound, -1);
            StartSound(sound, 1, 1);
            // The 250 ms of data must be found exactly: still playing at 249 ms and stopped at
            // 250.
            headless::advanceClock(249);
            EXPECT_EQ(SoundIsPlaying(sound), 1);
            headless::advanceClock(1);
            EXPECT_EQ(SoundIsPlaying(sound), 0);
        }
    }
}

TEST_F(headlessKitTest, musicEndsAfterItsLengthAndBadFilesDoNotPlay) {
    // The music's length comes from setMusicLengthMs, not from the file, so a WAV under an mp3
    // name does here.
    ASSERT_TRUE(testing_support::writeToneWav("m.mp3", 10));
    headless::setMusicLengthMs(1000);
    EXPECT_EQ(StartMusicFile("m.mp3", 1), 0);
    EXPECT_EQ(MusicIsPlaying(), 1);
    headless::advanceClock(1000);
    EXPECT_EQ(MusicIsPlaying(), 0);
    EXPECT_EQ(StartMusicFile("none.mp3", 1), -1);
    EXPECT_EQ(MusicIsPlaying(), 0);
}

TEST_F(headlessKitTest, scriptGivesEachFrameItsInputAndFramesEndAtThePump) {
    // Frame 0 gives mouse x 0 and no buttons; frame 1 gives x 10 and the left button.
    headless::setScript([](int frame) {
        return headless::input{.mouseX = frame * 10, .buttons = frame == 1 ? MouseLeft : 0};
    });
    int x = 0, y = 0;
    QueryMousePos(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(QueryMouseButtons(), 0);
    DrawDisc(1, 2, 3, RGBColor(1, 2, 3), 1);
    EXPECT_EQ(PumpWindowMessages(), 0);
    // The frame that just ended logged two calls, the first being DrawDisc.
    ASSERT_EQ(headless::lastFrameCalls().size(), 2u);
    EXPECT_EQ(headless::lastFrameCalls()[0].name, "DrawDisc");
    QueryMousePos(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(QueryMouseButtons(), MouseLeft);
}

TEST_F(headlessKitTest, closeRequestIsStickyAndBackgroundPausesOnce) {
    // Frame 0 spends 500 ms in the background, and frame 1 asks to close.
    headless::setScript([](int frame) {
        return headless::input{.backgroundMs = frame == 0 ? 500 : 0, .closeWindow = frame == 1};
    });
    ClearFrame();
    KeyIsDown(KeyEscape);
    // The 500 ms of background time is already on the clock during frame 0, before any pump.
    EXPECT_EQ(headless::clockMs(), 500);
    EXPECT_EQ(PumpWindowMessages(), 0);
    // The close request from frame 1 is reported here and keeps being reported at every later
    // pump.
    EXPECT_EQ(PumpWindowMessages(), -1);
    EXPECT_EQ(PumpWindowMessages(), -1);
}

}  // namespace
