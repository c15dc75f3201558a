// The checker's verdicts from what the child replay does, with a stand-in for the replay.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "board/checker.h"
#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

TEST(checker, TheChildsEndMakesTheVerdict) {
    const struct {
        const char* mode;
        int expectedScore;
        bool accepted;
        int score;
        const char* reason;
    } cases[] = {
        {"score", -1, true, 7, ""},
        {"size", -1, true, 5, ""},  // the recording reached the child whole
        {"score", 7, true, 7, ""},
        {"score", 8, false, 0, "the replay reaches 7 instead of 8"},
        {"two", -1, false, 0, "the replay holds 2 finished games instead of one"},
        {"none", -1, false, 0, "the replay holds 0 finished games instead of one"},
        {"mismatch", -1, false, 0, "the replay does not match the recording: frame 12"},
        {"crash", -1, false, 0, "the replay crashed (signal 11, SEGV)"},
        {"hang", -1, false, 0, "the replay ran over its time limit of 1 s"},
        {"quiet", -1, false, 0, "the replay ran over its time limit of 1 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        setenv("STAND_IN", c.mode, 1);
        const board::checkVerdict verdict = board::checkRecording(
            "bytes", {.program = standInReplay(), .seconds = 1, .memoryMb = 0}, c.expectedScore);
        EXPECT_EQ(verdict.accepted, c.accepted);
        EXPECT_EQ(verdict.score, c.score);
        EXPECT_EQ(verdict.reason.substr(0, std::string(c.reason).size()), c.reason);
    }
    const board::checkVerdict missing = board::checkRecording(
        "bytes", {.program = "/nonexistent/zuvelo-replay", .seconds = 1, .memoryMb = 0});
    EXPECT_EQ(missing.reason, "the board could not start the replay");
}

}  // namespace
}  // namespace board_tests
