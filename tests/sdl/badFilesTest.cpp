// The SDL kit with files at the edge or broken: pictures beyond the longest side, cut or
// corrupt, and music files that are not music. Each gives an invalid handle or a refusal, never
// a crash, and leaves nothing playing.
#include <gtest/gtest.h>

#include <string>

#include "tests/sdl/sdlFixture.h"
#include "tests/support/badPictures.h"

namespace sdl_tests {
namespace {

using badFilesTest = sdlKitTest;

TEST_F(badFilesTest, PicturesLoadUpToTheLongestSideAndBiggerCutOrCorruptFilesAreRefused) {
    testing_support::expectPictureCasesLoadAsTheyShould(dir.path());
}

// Music loads off the main thread, so a file that can be opened is taken at once and counts as
// playing while it loads: garbage, an empty file or a MIDI track cut short then plays nothing
// and ends by itself (FluidSynth says why on stderr). Only a file that cannot be opened is
// refused at once. Nothing is left playing either way.
TEST_F(badFilesTest, MusicThatIsNotMusicIsRefusedOrEndsByItself) {
    const std::string cutMidi = std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\x10\0", 22);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"text.mp3", "not a sound at all\n"},
                 {"empty.mp3", ""},
                 {"text.mid", "MThd, then nothing a player could read\n"},
                 {"cut.mid", cutMidi + "\x00\x90\x3C"}};
    for (const auto& c : cases) {
        testing_support::writeBytes(dir.file(c.name), c.bytes);
        EXPECT_EQ(StartMusicFile(dir.file(c.name).c_str(), 1), 0) << c.name;
        for (int waited = 0; MusicIsPlaying() == 1 && waited < 5000; waited += 10) {
            WaitMs(10);
        }
        EXPECT_EQ(MusicIsPlaying(), 0) << c.name;
    }
    EXPECT_EQ(StartMusicFile(dir.file("missing.mp3").c_str(), 1), -1);
    EXPECT_EQ(MusicIsPlaying(), 0);
}

}  // namespace
}  // namespace sdl_tests
