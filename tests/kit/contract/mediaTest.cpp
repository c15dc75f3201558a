// Pictures, sounds and music in every kit: what fails to load is -1, said once on stderr with
// its path; music over a load that fails ends as not playing, and is refused at once after;
// a sound's buffers overlap its plays and a halt stops them all.
#include <string>

#include "tests/kit/contract/kitContract.h"
#include "tests/support/badPictures.h"
#include "tests/support/midiWriter.h"
#include "tests/support/wavWriter.h"

namespace contract {
namespace {

using testing_support::writeBytes;

using mediaTest = kitContract;

TEST_F(mediaTest, WhatFailsToLoadIsMinusOneAndSaidOnceWithItsPath) {
    const struct {
        const char* file;
        std::string bytes;  // "" for no file at all
        int (*load)(const char*);
    } cases[] = {
        {"missing.png", "", [](const char* f) { return LoadImageFile(f, 0); }},
        {"text.png", "not a picture\n", [](const char* f) { return LoadImageFile(f, 0); }},
        {"missing.wav", "", [](const char* f) { return LoadSoundFile(f, 3, -1); }},
        {"text.wav", "RIFF, then nothing a player could read\n",
         [](const char* f) { return LoadSoundFile(f, 3, -1); }},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.file);
        if (!c.bytes.empty()) {
            writeBytes(path, c.bytes);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.load(path.c_str()), -1) << c.file;
        EXPECT_EQ(c.load(path.c_str()), -1) << c.file;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(timesSaid(said, path + ":"), 1) << said;
        EXPECT_EQ(said.rfind("zuvelo: cannot load the ", 0), 0u) << said;  // the program's name
    }
}

// Named ahead (a kit may decode them while it starts), pictures load or fail as they would
// unnamed, a failure said once.
TEST_F(mediaTest, PicturesNamedAheadLoadAsTheyWouldUnnamed) {
    ASSERT_TRUE(testing_support::writeSolidPng(dir.file("good.png"), 5, 3, 0xFF0000FFu));
    writeBytes(dir.file("text.png"), "not a picture\n");
    const std::string files[] = {dir.file("good.png"), dir.file("text.png"),
                                 dir.file("missing.png")};
    const char* names[] = {files[0].c_str(), files[1].c_str(), files[2].c_str()};
    HintImageFiles(names, 3);
    testing::internal::CaptureStderr();
    const int good = LoadImageFile(names[0], 0);
    for (const char* bad : {names[1], names[2], names[1], names[2]}) {
        EXPECT_EQ(LoadImageFile(bad, 0), -1) << bad;
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(timesSaid(said, files[1] + ":"), 1) << said;
    EXPECT_EQ(timesSaid(said, files[2] + ":"), 1) << said;
    int w = 0, h = 0;
    EXPECT_EQ(QueryImageSize(good, &w, &h), 0);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
}

TEST_F(mediaTest, MusicOverALoadThatFailsEndsAndIsThenRefusedAtOnceUntilRepaired) {
    const std::string good = dir.file("good.mid");
    const std::string broken = dir.file("broken.mid");
    ASSERT_TRUE(testing_support::writeOneNoteMidi(good, 20));
    writeBytes(broken, "MThd, then nothing a player could read\n");
    EXPECT_EQ(StartMusicFile(dir.file("missing.mid").c_str(), 1), -1);
    EXPECT_EQ(MusicIsPlaying(), 0);

    ASSERT_EQ(StartMusicFile(good.c_str(), 1), 0);
    EXPECT_EQ(MusicIsPlaying(), 1);
    testing::internal::CaptureStderr();
    const int first = StartMusicFile(broken.c_str(), 1);  // replaces the good piece
    EXPECT_TRUE(first == 0 || first == -1) << first;
    EXPECT_TRUE(framesUntil([] { return MusicIsPlaying() == 0; }));
    for (int frame = 0; frame < 30; ++frame) {  // as a scene asks on every frame without music
        EXPECT_EQ(StartMusicFile(broken.c_str(), 1), -1);
        EXPECT_EQ(MusicIsPlaying(), 0);
        endFrame();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(timesSaid(said, broken + ":"), 1) << said;

    ASSERT_TRUE(testing_support::writeOneNoteMidi(broken, 20));
    EXPECT_EQ(StartMusicFile(broken.c_str(), 1), 0);
    EXPECT_EQ(MusicIsPlaying(), 1);
    EXPECT_EQ(HaltMusic(), 0);
    EXPECT_EQ(MusicIsPlaying(), 0);
}

TEST_F(mediaTest, ASoundsBuffersOverlapItsPlaysAndItEndsByItselfOrByAHalt) {
    ASSERT_TRUE(testing_support::writeToneWav(dir.file("tone.wav"), 100));
    const int sound = LoadSoundFile(dir.file("tone.wav").c_str(), 3, -1);
    ASSERT_NE(sound, -1);
    EXPECT_EQ(SoundIsPlaying(sound), 0);
    EXPECT_EQ(StartSound(sound, 1, 1), 0);
    EXPECT_EQ(SoundIsPlaying(sound), 1);
    EXPECT_TRUE(framesUntil([sound] { return SoundIsPlaying(sound) == 0; }));
    for (int play = 0; play < 4; ++play) {  // one more than its buffers: the oldest gives way
        EXPECT_EQ(StartSound(sound, 1, 1), 0);
    }
    EXPECT_EQ(SoundIsPlaying(sound), 1);
    EXPECT_EQ(HaltSound(sound), 0);
    EXPECT_EQ(SoundIsPlaying(sound), 0);
    EXPECT_EQ(LoadSoundFile(dir.file("tone.wav").c_str(), 0, -1), -1);  // no buffer to play on
}

}  // namespace
}  // namespace contract
