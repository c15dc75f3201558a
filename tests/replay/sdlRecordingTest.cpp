// A recording made through the SDL kit (offscreen, input fed in as SDL events by a helper
// program) replays over the headless kit to the same score and draws, frame for frame, what the
// same input drew when the game ran over the headless kit itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/replay/replayFixture.h"

namespace {

using namespace replay_tests;

// Into the game's play far enough for hits, then Escape: a whole round would take a minute of
// real time over the SDL kit.
constexpr int gameFrames = 700;

std::string run(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p)) {
            out += buffer;
        }
        EXPECT_EQ(pclose(p), 0) << command << " said: " << out;
    }
    return out;
}

TEST_F(replayTest, aRecordingMadeThroughTheSdlKitReplaysTheSameFramesHeadless) {
    const frameLogs headlessRun = recordRound("input.rec", roundPlayer(gameFrames));
    const int headlessScore = score;
    ASSERT_GT(headlessScore, 0) << "the scripted player hit nothing";

    const std::string said = run(std::string(REPLAY_SDL_RECORDER) + " input.rec sdl.rec 2>&1");
    EXPECT_NE(said.find("final score: " + std::to_string(headlessScore) + "\n"), std::string::npos)
        << said;

    score = -1;
    const frameLogs replayed = replay("sdl.rec");
    EXPECT_EQ(score, headlessScore);
    EXPECT_EQ(firstDifference(headlessRun, replayed, drawing), "");
}

}  // namespace
