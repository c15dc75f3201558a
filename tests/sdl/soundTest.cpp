// Sound in the SDL kit: effects mixed into the disk audio driver's output, the volume mapping,
// halting, refused files, and MIDI music through the soundfont.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/mixLimiter.h"
#include "tests/sdl/sdlFixture.h"
#include "tests/support/wavWriter.h"

namespace sdl_tests {
namespace {

constexpr int toneMs = 200;

// The kit with the disk audio driver, which writes the mixed output (16-bit stereo) to a file.
class diskAudioTest : public ::testing::Test {
  protected:
    diskAudioTest() : dir(false) {}

    void SetUp() override {
        output = dir.file("mixed.raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
        ASSERT_EQ(PlatformInit(), 0);
        ASSERT_TRUE(testing_support::writeToneWav(dir.file("tone.wav"), toneMs));
    }
    void TearDown() override {
        PlatformEnd();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // Plays the tone at a volume to its end, closes the device and gives the loudest sample.
    int loudestSampleAt(int volume) { return loudestSampleOf(1, 1, volume); }

    // Loads the tone as `sounds` sounds, starts each `plays` times at once (three buffers
    // each, so up to three plays sound in step), lets them end, closes the device and gives
    // the loudest sample of the mix.
    int loudestSampleOf(int soundCount, int plays, int volume) {
        std::vector<int> tones;
        for (int i = 0; i < soundCount; ++i) {
            tones.push_back(LoadSoundFile(dir.file("tone.wav").c_str(), 3, -1));
            EXPECT_NE(tones.back(), -1);
            SetSoundVolume(volume, tones.back());
        }
        for (int tone : tones) {
            for (int i = 0; i < plays; ++i) {
                EXPECT_EQ(StartSound(tone, 1, 1), 0);
            }
            EXPECT_EQ(SoundIsPlaying(tone), 1);
        }
        for (int tone : tones) {
            for (int waited = 0; SoundIsPlaying(tone) == 1 && waited < 5000; waited += 10) {
                WaitMs(10);
            }
            EXPECT_EQ(SoundIsPlaying(tone), 0);
        }
        PlatformEnd();
        const auto mixed = testing_support::readMixedOutput(output);
        EXPECT_GT(mixed.bytes, 44100u * 4 * toneMs / 1000);
        return mixed.loudest;
    }

    testing_support::scratchDir dir;
    std::string output;
};

TEST_F(diskAudioTest, APlayedSoundLandsInTheMixedOutput) {
    EXPECT_GT(loudestSampleAt(255), 6000);  // the tone's amplitude is 12000
}

TEST_F(diskAudioTest, VolumeZeroIsSilent) {
    EXPECT_EQ(loudestSampleAt(0), 0);
}

// The mixer sums its channels with headroom and a limiter makes the level up: a single play
// keeps its exact level, and plays that add up past full scale are held under it rather than
// clipped (the tone's amplitude is 12000; a spread shot starts one sound nine times at once).
TEST_F(diskAudioTest, LoudMomentsStayUnderFullScaleAndSinglePlaysKeepTheirLevel) {
    struct entry {
        const char* moment;
        int sounds, plays, volume;
        int least, most;  // the loudest sample of the mix lies in least..most
    };
    const entry table[] = {
        {"one play", 1, 1, 255, 11990, 12000},
        {"three plays in step: 36000", 1, 9, 255, 27000, sdlkit::limiterCeiling},
        {"nine plays in step: 108000", 3, 3, 255, 27000, sdlkit::limiterCeiling},
        {"three quiet plays in step", 1, 3, 25, 11000, 11300},
    };
    int run = 0;
    for (const entry& e : table) {
        if (run++ > 0) {
            output = dir.file("mixed" + std::to_string(run) + ".raw");
            setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
            ASSERT_EQ(PlatformInit(), 0);
        }
        const int loudest = loudestSampleOf(e.sounds, e.plays, e.volume);
        EXPECT_GE(loudest, e.least) << e.moment;
        EXPECT_LE(loudest, e.most) << e.moment;
    }
}

TEST(soundVolume, PowerRatioBecomesMixerAmplitude) {
    struct entry {
        int volume, mixer;
    };
    // 128 * sqrt(v / 255): half the power (128) is 1/sqrt(2) of the amplitude.
    const entry table[] = {{255, 128}, {0, 0}, {128, 91}, {64, 64}, {1, 8}, {300, 128}, {-4, 0}};
    for (const entry& e : table) {
        EXPECT_EQ(sdlkit::mixerVolume(e.volume), e.mixer) << e.volume;
    }
}

TEST(noSoundDevice, TheGameRunsSilentlyAndSaysSoOnce) {
    testing_support::scratchDir dir(false);
    ASSERT_TRUE(testing_support::writeToneWav(dir.file("tone.wav"), 50));
    setenv("SDL_AUDIODRIVER", "no-such-device", 1);
    testing::internal::CaptureStderr();
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(PlatformInit(), 0);
        const int tone = LoadSoundFile(dir.file("tone.wav").c_str(), 3, -1);
        EXPECT_NE(tone, -1);  // the silent device still takes sounds
        EXPECT_EQ(StartSound(tone, 1, 1), 0);
        PlatformEnd();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto first = said.find("silently");
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("silently", first + 1), std::string::npos) << said;
}

// Without a sound card ALSA would print its search for one; only the kit's own line may show,
// and with a card nothing at all.
TEST(noSoundDevice, TheSoundLibrarySaysNothingOfItsOwn) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    testing::internal::CaptureStderr();
    ASSERT_EQ(PlatformInit(), 0);
    PlatformEnd();
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("zuvelo: ", 0), 0u) << said;
    }
}

class soundTest : public sdlKitTest {
  protected:
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
    }
};

TEST_F(soundTest, HaltStopsEveryBufferOfTheSound) {
    ASSERT_TRUE(testing_support::writeToneWav(dir.file("long.wav"), 3000));
    const int sound = LoadSoundFile(dir.file("long.wav").c_str(), 3, -1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(StartSound(sound, 1, 1), 0);
    }
    EXPECT_EQ(SoundIsPlaying(sound), 1);
    EXPECT_EQ(HaltSound(sound), 0);
    EXPECT_EQ(SoundIsPlaying(sound), 0);
    EXPECT_EQ(ReleaseSound(sound), 0);
    EXPECT_EQ(StartSound(sound, 1, 1), -1);
}

TEST_F(soundTest, RefusesWhatIsNotAWav) {
    writeFile("text.wav", "RIFF but not really\n");
    for (const char* name : {"text.wav", "missing.wav"}) {
        EXPECT_EQ(LoadSoundFile(dir.file(name).c_str(), 3, -1), -1) << name;
    }
    EXPECT_EQ(StartMusicFile(dir.file("missing.mid").c_str(), 1), -1);
    EXPECT_EQ(MusicIsPlaying(), 0);
}

TEST_F(soundTest, MidiMusicPlaysThroughTheSoundfontUntilHalted) {
    // One track: a piano note held for a second.
    const std::string track = std::string("\x00\xC0\x00\x00\x90\x3C\x64\x83\x60\x80\x3C\x00", 12) +
                              std::string("\x00\xFF\x2F\x00", 4);
    std::string midi = std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\0", 21);
    midi += static_cast<char>(track.size());
    writeFile("note.mid", midi + track);
    ASSERT_EQ(StartMusicFile(dir.file("note.mid").c_str(), 1), 0);
    EXPECT_EQ(MusicIsPlaying(), 1);
    EXPECT_EQ(HaltMusic(), 0);
    EXPECT_EQ(MusicIsPlaying(), 0);
    EXPECT_EQ(StartMusicFile(dir.file("note.mid").c_str(), 1), 0);  // again, from the start
    EXPECT_EQ(MusicIsPlaying(), 1);
}

}  // namespace
}  // namespace sdl_tests
