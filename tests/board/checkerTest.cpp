// The checker's verdicts from what the child replay does, with stand-ins for the replay: the
// replay's own verdicts and the board's limits refuse, the board's own faults ask for a retry,
// and the child holds nothing of the board's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "board/checker.h"
#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

board::checkVerdict check(const std::string& program, int expectedScore = -1, int seconds = 2,
                          long memoryMb = 0) {
    return board::checkRecording(
        "bytes", {.program = program, .seconds = seconds, .memoryMb = memoryMb}, expectedScore);
}

TEST(checker, TheChildsEndMakesTheVerdict) {
    const struct {
        const char* mode;
        int expectedScore;
        bool accepted;
        int score;
        const char* reason;
        int seconds = 2;
    } cases[] = {
        {"score", -1, true, 7, ""},
        {"size", -1, true, 5, ""},  // the recording reached the child whole
        {"score", 7, true, 7, ""},
        {"score", 8, false, 0, "the replay reaches 7 instead of 8"},
        {"two", -1, false, 0, "the replay holds 2 finished games instead of one"},
        {"none", -1, false, 0, "the replay holds 0 finished games instead of one"},
        {"mismatch", -1, false, 0, "the replay does not match the recording: frame 12"},
        {"paths", -1, false, 0,
         "the recording cannot be replayed: not a recording: (a file) (\"(a file)\") differs"},
        {"crash", -1, false, 0, "the replay crashed (signal 11, SEGV)"},
        // Its CPU second runs out long before its wall time, even on a busy machine.
        {"spin", -1, false, 0, "the replay ran over its CPU limit of 8 s", 8},
        {"hang", -1, false, 0, "the replay ran over its time limit of 2 s"},
        {"quiet", -1, false, 0, "the replay ran over its time limit of 2 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const board::checkVerdict verdict =
            check(standInReplay(c.mode), c.expectedScore, c.seconds);
        EXPECT_EQ(verdict.accepted, c.accepted);
        EXPECT_FALSE(verdict.boardFault) << verdict.reason;
        EXPECT_EQ(verdict.score, c.score);
        EXPECT_EQ(verdict.reason.substr(0, std::string(c.reason).size()), c.reason);
    }
}

// The lowest descriptor free; with the limit there, the process can open no more.
int lowestFreeDescriptor() {
    const int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

TEST(checker, TheBoardsOwnFaultsAskForARetryInsteadOfAVerdict) {
    const struct {
        const char* label;
        std::function<board::checkVerdict()> run;
        const char* reason;
    } cases[] = {
        {"a replay program that is not there", [] { return check("/nonexistent/zuvelo-replay"); },
         "cannot run the replay program /nonexistent/zuvelo-replay: No such file"},
        {"no descriptor left for the recording",
         [] {
             rlimit was{};
             getrlimit(RLIMIT_NOFILE, &was);
             const rlimit none{static_cast<rlim_t>(lowestFreeDescriptor()), was.rlim_max};
             setrlimit(RLIMIT_NOFILE, &none);
             const board::checkVerdict verdict = check(standInReplay("score"));
             setrlimit(RLIMIT_NOFILE, &was);
             return verdict;
         },
         "cannot hold the recording in memory: Too many open files"},
        {"a replay kept from the processor past its wall time",
         [] { return check(standInReplay("starved"), -1, 1); },
         "the board was too busy to give the replay its time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const board::checkVerdict verdict = c.run();
        EXPECT_TRUE(verdict.boardFault);
        EXPECT_FALSE(verdict.accepted);
        EXPECT_EQ(verdict.reason.substr(0, std::string(c.reason).size()), c.reason);
    }
    EXPECT_EQ(lowestFreeDescriptor(), lowestFreeDescriptor()) << "a descriptor leaked";
}

TEST(checker, TheChildHoldsNothingOfTheBoards) {
    setenv("PGPASSWORD", "secret", 1);
    const int before = lowestFreeDescriptor();
    const int held = open("/dev/null", O_RDONLY);  // without close-on-exec, as a careless board
    const board::checkVerdict verdict = check(standInReplay("inspect"));
    close(held);
    unsetenv("PGPASSWORD");
    // Nothing but the options of the sanitizers a test build runs under, when they are set.
    const std::string& reason = verdict.reason;
    // A value can hold spaces (a path is shown as "(a file)"), so the names are what is read.
    const auto from = reason.find("environment [") + 13;
    const std::string passed = reason.substr(from, reason.find(']', from) - from);
    const std::regex variable("(?:^| )([A-Z][A-Z0-9_]*)=");
    for (auto it = std::sregex_iterator(passed.begin(), passed.end(), variable);
         it != std::sregex_iterator(); ++it) {
        EXPECT_TRUE((*it)[1].str().ends_with("_OPTIONS")) << reason;
    }
    EXPECT_EQ(reason.find("PGPASSWORD"), std::string::npos) << reason;
    EXPECT_NE(reason.find("descriptors [0 1 2] input [memory]"), std::string::npos) << reason;
    const bool namespaces = runProgram({"/usr/bin/unshare", "-n", "true"}) == 0 ||
                            runProgram({"/usr/bin/unshare", "-Urn", "true"}) == 0;
    EXPECT_EQ(reason.find("network [shared]") == std::string::npos, namespaces) << reason;
    EXPECT_EQ(lowestFreeDescriptor(), before) << "a descriptor leaked";
}

#ifndef ZUVELO_BOARD_NO_MEMORY_LIMIT
TEST(checker, ARealReplayOverItsMemoryLimitSaysSo) {
    const standInFolder folder;
    const std::string large = folder.path() + "/large";
    std::ofstream(large).close();
    std::filesystem::resize_file(large, 64 << 20);  // zeros, read whole by the replay
    const board::checkVerdict verdict = check(folder.replay("memory"), -1, 10, 24);
    EXPECT_FALSE(verdict.boardFault);
    EXPECT_EQ(verdict.reason, "the replay ran over its memory limit of 24 MB");
}
#endif

}  // namespace
}  // namespace board_tests
