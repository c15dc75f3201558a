// Music starts in the SDL kit: a file loads off the main thread and starts once ready, without
// holding up the frame that asked for it; a failed load ends as "not playing", a halt calls off a
// pending start, and the last start wins.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <SDL.h>

#include "tests/sdl/sdlFixture.h"
#include "tests/support/midiWriter.h"

namespace sdl_tests {
namespace {

using testing_support::oneNoteMidi;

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

// The title and the game start their music on every frame in which none plays: a file that
// opens but fails to load must cost one load and one line on stderr, however often it is asked
// for, until the file changes.
TEST_F(musicTest, AFileThatFailedToLoadIsNotLoadedAgainUntilItChanges) {
    std::string noise;
    while (noise.size() < 5000) {
        noise += "not a sound at all\n";
    }
    const std::string path = write("BGM.mid", noise);
    const int loadsBefore = sdlkit::musicLoadsStarted();
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 300; ++frame) {
        if (MusicIsPlaying() == 0) {
            StartMusicFile(path.c_str(), 1);
        }
        WaitMs(1);
        PumpWindowMessages();
    }
    runUntilLoaded();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sdlkit::musicLoadsStarted() - loadsBefore, 1);
    EXPECT_EQ(StartMusicFile(path.c_str(), 1), -1);  // known at once now
    const auto told = said.find(path);
    EXPECT_NE(told, std::string::npos) << said;
    EXPECT_EQ(said.find(path, told + 1), std::string::npos) << said;

    write("BGM.mid", oneNoteMidi(4));  // repaired: tried afresh
    ASSERT_EQ(StartMusicFile(path.c_str(), 1), 0);
    runUntilLoaded();
    EXPECT_EQ(sdlkit::musicLoadsStarted() - loadsBefore, 2);
    EXPECT_EQ(sdlkit::musicPlaying(), path);
}

// Loads that come in while a piece plays fill the kept music; the one playing must not be
// the one that makes room for them.
TEST_F(musicTest, LoadsFinishingWhileAPiecePlaysNeverFreeIt) {
    const std::string playing = write("long.mid", oneNoteMidi(40));
    ASSERT_EQ(StartMusicFile(playing.c_str(), 1), 0);
    runUntilLoaded();
    for (int i = 0; i < 8; ++i) {
        const std::string other = write("other" + std::to_string(i) + ".mid", oneNoteMidi());
        ASSERT_EQ(StartMusicFile(other.c_str(), 1), 0);
    }
    ASSERT_EQ(StartMusicFile(playing.c_str(), 1), 0);  // kept: plays at once
    runUntilLoaded();                                  // the eight others come in after it
    EXPECT_EQ(sdlkit::musicPlaying(), playing);
    EXPECT_EQ(MusicIsPlaying(), 1);
}

// A piece that came in while another file loads is kept; the next start drops it. Freeing it
// then, beside the worker's Mix_LoadMUS, would race through the mixer's shared state: the free
// waits until no load runs.
TEST_F(musicTest, KeptMusicIsNeverFreedWhileALoadRuns) {
    const std::string piece = write("piece.mid", oneNoteMidi());
    const std::string during = write("during.mid", oneNoteMidi());
    const std::string next = write("next.mid", oneNoteMidi());
    auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            MusicIsPlaying();  // takes finished loads in
            SDL_Delay(1);
        }
        return done();
    };
    sdlkit::holdMusicLoadOf(piece);
    ASSERT_EQ(StartMusicFile(piece.c_str(), 1), 0);
    ASSERT_TRUE(waitFor([&] { return sdlkit::musicLoadHeld() == piece; }));
    ASSERT_EQ(StartMusicFile(during.c_str(), 1), 0);  // waits for the first load to end
    sdlkit::holdMusicLoadOf(during);
    ASSERT_TRUE(waitFor(
        [&] { return sdlkit::musicLoadHeld() == during && sdlkit::musicLoadsPending() == 1; }));

    const int freedBefore = sdlkit::musicFreedDuringLoad();
    ASSERT_EQ(StartMusicFile(next.c_str(), 1), 0);  // drops the kept piece
    sdlkit::holdMusicLoadOf("");
    runUntilLoaded();
    EXPECT_EQ(sdlkit::musicFreedDuringLoad(), freedBefore);
    EXPECT_EQ(sdlkit::musicPlaying(), next);
}

TEST_F(musicTest, NoThreadForTheLoadIsAFailedStartNotACrash) {
    const std::string note = write("note.mid", oneNoteMidi());
    sdlkit::setLoaderThreadsFail(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartMusicFile(note.c_str(), 1), -1);
    EXPECT_EQ(StartMusicFile(note.c_str(), 1), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    sdlkit::setLoaderThreadsFail(false);
    EXPECT_EQ(MusicIsPlaying(), 0);
    EXPECT_NE(said.find("thread"), std::string::npos) << said;
    ASSERT_EQ(StartMusicFile(note.c_str(), 1), 0);  // threads again: the file was not to blame
    runUntilLoaded();
    EXPECT_EQ(sdlkit::musicPlaying(), note);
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

// Run after the kit's own handler at exit: the program must have ended the kit by then.
void expectKitEnded() {
    const bool ended = SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_VIDEO) == 0 &&
                       !sdlkit::musicLoading() && sdlkit::window() == nullptr;
    std::_Exit(ended ? 0 : 3);
}

// Escape in the title returns from main without PlatformEnd: the kit ends itself at exit, its
// load thread joined, audio and window closed.
TEST(kitAtExit, EndsItselfWhenTheProgramEndsWithoutPlatformEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testing_support::scratchDir dir(false);
    std::ofstream(dir.file("note.mid"), std::ios::binary) << oneNoteMidi();
    EXPECT_EXIT(
        {
            std::atexit(expectKitEnded);  // registered first, so it runs after the kit's
            SetScreenSize(800, 600, 32, 60);
            PlatformInit();
            StartMusicFile(dir.file("note.mid").c_str(), 1);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sdl_tests
