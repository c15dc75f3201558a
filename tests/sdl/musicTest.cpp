// Music starts in the SDL kit: a file loads off the main thread and starts once ready, without
// holding up the frame that asked for it; a failed load ends as "not playing", a halt calls off a
// pending start, and the last start wins.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/sdl/sdlFixture.h"

namespace sdl_tests {
namespace {

// One track: a piano note held for a second.
std::string oneNoteMidi() {
    const std::string track = std::string("\x00\xC0\x00\x00\x90\x3C\x64\x83\x60\x80\x3C\x00", 12) +
                              std::string("\x00\xFF\x2F\x00", 4);
    std::string midi = std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0MTrk\0\0\0", 21);
    midi += static_cast<char>(track.size());
    return midi + track;
}

class musicTest : public sdlKitTest {
  protected:
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Runs frames until every load has been taken in by the main thread (bounded).
    void runUntilLoaded() {
        for (int frame = 0; frame < 1000 && sdlkit::musicLoading(); ++frame) {
            WaitMs(10);
            PumpWindowMessages();
        }
        ASSERT_FALSE(sdlkit::musicLoading());
    }
};

TEST_F(musicTest, AStartCountsAsPlayingWhileItLoadsAndPlaysOnceLoaded) {
    const std::string note = write("note.mid", oneNoteMidi());
    ASSERT_EQ(StartMusicFile(note.c_str(), 1), 0);
    EXPECT_TRUE(sdlkit::musicLoading());  // the frame goes on while the worker loads
    EXPECT_EQ(MusicIsPlaying(), 1);
    runUntilLoaded();
    EXPECT_EQ(MusicIsPlaying(), 1);
    EXPECT_EQ(sdlkit::musicPlaying(), note);

    // Loaded once: a later start needs no load and plays at once.
    HaltMusic();
    ASSERT_EQ(StartMusicFile(note.c_str(), 1), 0);
    EXPECT_FALSE(sdlkit::musicLoading());
    EXPECT_EQ(sdlkit::musicPlaying(), note);
}

TEST_F(musicTest, MusicThatCannotBePlayedEndsAsNotPlaying) {
    struct entry {
        const char* name;
        const char* bytes;  // nullptr: no such file
        int started;        // what StartMusicFile says at once
    };
    const entry table[] = {
        {"missing.mid", nullptr, -1},           // known at once
        {"text.mp3", "not music at all\n", 0},  // known once the load fails
    };
    for (const entry& e : table) {
        const std::string path = e.bytes ? write(e.name, e.bytes) : dir.file(e.name);
        EXPECT_EQ(StartMusicFile(path.c_str(), 1), e.started) << e.name;
        runUntilLoaded();
        EXPECT_EQ(MusicIsPlaying(), 0) << e.name;
        EXPECT_EQ(sdlkit::musicPlaying(), "") << e.name;
    }
    // A failed start leaves the kit able to play the next piece.
    const std::string note = write("note.mid", oneNoteMidi());
    ASSERT_EQ(StartMusicFile(note.c_str(), 1), 0);
    runUntilLoaded();
    EXPECT_EQ(MusicIsPlaying(), 1);
}

TEST_F(musicTest, HaltCallsOffAStartStillLoading) {
    const std::string note = write("note.mid", oneNoteMidi());
    ASSERT_EQ(StartMusicFile(note.c_str(), 1), 0);
    EXPECT_EQ(HaltMusic(), 0);
    EXPECT_EQ(MusicIsPlaying(), 0);
    runUntilLoaded();
    EXPECT_EQ(MusicIsPlaying(), 0);  // the load came in, but nobody wants it played
    EXPECT_EQ(sdlkit::musicPlaying(), "");
}

TEST_F(musicTest, TheLastStartWinsOverEarlierOnesStillLoading) {
    const std::string first = write("first.mid", oneNoteMidi());
    const std::string second = write("second.mid", oneNoteMidi());
    ASSERT_EQ(StartMusicFile(first.c_str(), 1), 0);
    ASSERT_EQ(StartMusicFile(second.c_str(), 1), 0);
    runUntilLoaded();
    EXPECT_EQ(sdlkit::musicPlaying(), second);

    // Back to the first, whose load was kept although it never played.
    ASSERT_EQ(StartMusicFile(first.c_str(), 1), 0);
    EXPECT_FALSE(sdlkit::musicLoading());
    EXPECT_EQ(sdlkit::musicPlaying(), first);
}

TEST_F(musicTest, OneMidiPieceIsKeptAtATime) {
    const std::string first = write("first.mid", oneNoteMidi());
    const std::string second = write("second.mid", oneNoteMidi());
    for (const std::string& piece : {first, second}) {
        ASSERT_EQ(StartMusicFile(piece.c_str(), 1), 0);
        runUntilLoaded();
    }
    // The first one's synthesizer made room for the second's: it loads again.
    ASSERT_EQ(StartMusicFile(first.c_str(), 1), 0);
    EXPECT_TRUE(sdlkit::musicLoading());
    runUntilLoaded();
    EXPECT_EQ(sdlkit::musicPlaying(), first);
}

TEST_F(musicTest, TearingDownWaitsForALoadStillRunning) {
    const std::string note = write("note.mid", oneNoteMidi());
    ASSERT_EQ(StartMusicFile(note.c_str(), 1), 0);
    PlatformEnd();
    EXPECT_FALSE(sdlkit::musicLoading());
    ASSERT_EQ(PlatformInit(), 0);
    EXPECT_EQ(MusicIsPlaying(), 0);  // nothing of the old start survives
    ASSERT_EQ(StartMusicFile(note.c_str(), 1), 0);
    EXPECT_TRUE(sdlkit::musicLoading());  // loaded afresh: the old load went with the mixer
    runUntilLoaded();
    EXPECT_EQ(MusicIsPlaying(), 1);
}

// Ended through exit rather than killed by a signal (std::terminate aborts). The status itself
// is left open: LeakSanitizer builds turn 0 into their own status when a library keeps memory.
bool endedNormally(int status) {
    return WIFEXITED(status);
}

// The game can end by returning from main, with no PlatformEnd, right after a scene started its
// music: the program must still end normally, not on a load thread left running.
TEST_F(musicTest, TheProgramEndsCleanlyWhileALoadRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string note = write("note.mid", oneNoteMidi());
    EXPECT_EXIT(
        {
            StartMusicFile(note.c_str(), 1);
            std::exit(0);
        },
        endedNormally, "");
}

}  // namespace
}  // namespace sdl_tests
