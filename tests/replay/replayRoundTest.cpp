// A whole round recorded and replayed over the headless kit: the replay makes every call of every
// frame as the recorded game did, says the same score, and never touches the table on disk; a
// real Escape or close ends a replay early; a game that dies mid-way leaves a recording that
// plays up to its last whole frame; a recording that cannot be written does not stop the game.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "tests/replay/replayFixture.h"

namespace {

using namespace replay_tests;

constexpr const char* recordingFile = "round.rec";
constexpr const char* tableFile = "HiScore.dat";
const std::string otherTable(20, '\x63');  // 99 in every place

TEST_F(replayTest, aWholeRoundReplaysFrameForFrameWhateverTheTableHolds) {
    testing::internal::CaptureStdout();
    const frameLogs recorded = recordRound(recordingFile, roundPlayer());
    const std::string recordedSays = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(recordedSays.starts_with("score: ")) << recordedSays;
    EXPECT_GT(std::stoi(recordedSays.substr(7)), 0) << "the scripted player hit nothing";
    EXPECT_LT(fileBytes(recordingFile).size(), 100'000u);

    writeFile(tableFile, otherTable);
    testing::internal::CaptureStdout();
    const frameLogs replayed = replay(recordingFile);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), recordedSays);
    EXPECT_EQ(firstDifference(recorded, replayed, everyCall), "");
    EXPECT_EQ(fileBytes(tableFile), otherTable);

    // Without the game's pictures and sounds the frames look different, but the game is the same.
    const testing_support::scratchDir bare(false);
    testing::internal::CaptureStdout();
    replay(dir.file(recordingFile));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), recordedSays);
}

struct realInput {
    const char* name;
    headless::input in;
};

class endedEarlyTest : public replayTest, public testing::WithParamInterface<realInput> {};

// The end comes in the game, well before the recorded round's end; the score scene, which would
// save the table, never runs.
constexpr int endFrame = 600;

TEST_P(endedEarlyTest, aRealEscapeOrCloseEndsTheReplayAndLeavesTheTable) {
    testing::internal::CaptureStdout();
    const frameLogs recorded = recordRound(recordingFile, roundPlayer());
    testing::internal::GetCapturedStdout();
    writeFile(tableFile, otherTable);
    const headless::input atEnd = GetParam().in;
    auto script = [atEnd](int frame) { return frame == endFrame ? atEnd : headless::input{}; };

    if (atEnd.closeWindow) {
        EXPECT_EXIT(replay(recordingFile, script), testing::ExitedWithCode(0), "");
    } else {
        const frameLogs replayed = replay(recordingFile, script);
        EXPECT_EQ(replayed.size(), endFrame + 1u);  // the frame cut short and the loop's last look
        EXPECT_EQ(sceneNo, sceneQuit);
    }
    EXPECT_EQ(fileBytes(tableFile), otherTable);
}

INSTANTIATE_TEST_SUITE_P(cases, endedEarlyTest,
                         testing::Values(realInput{"escape", {.escape = true}},
                                         realInput{"close", {.closeWindow = true}}),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr int deathFrame = 500;

// The game is killed inside the kit at the end of frame deathFrame.
void recordUntilKilled() {
    std::string error;
    if (!journal::startRecording("test", recordingFile, error)) {
        std::_Exit(9);
    }
    headless::reset();
    roundPlayer player;
    headless::setScript([&player](int frame) { return player.next(frame); });
    headless::setFrameHook([](int frame, const std::vector<headless::call>&) {
        if (frame == deathFrame) {
            std::raise(SIGKILL);
        }
    });
    runGame(seed);
}

TEST_F(replayTest, aGameKilledMidWayLeavesARecordingThatPlaysToItsLastWholeFrame) {
    EXPECT_EXIT(recordUntilKilled(), testing::KilledBySignal(SIGKILL), "");
    const std::string bytes = fileBytes(recordingFile);
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    ASSERT_TRUE(reader.check(facts, error)) << error;
    EXPECT_FALSE(facts.finished);
    EXPECT_EQ(facts.frames, deathFrame);

    EXPECT_EXIT(replay(recordingFile), testing::ExitedWithCode(0),
                "ends after frame 500: the game that recorded it stopped there");
}

}  // namespace

// A disk that fills, here a file-size limit, stops the recording at a whole frame: the file plays
// up to there and the game goes on to its end.
constexpr rlim_t fileSizeLimit = 6000;

void recordUnderFileSizeLimit() {
    const rlimit limit{fileSizeLimit, fileSizeLimit};
    std::string error;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0 ||
        !journal::startRecording("test", recordingFile, error)) {
        std::_Exit(9);
    }
    headless::reset();
    roundPlayer player;
    headless::setScript([&player](int frame) { return player.next(frame); });
    std::_Exit(runGame(seed) == 0 && sceneNo == sceneQuit ? 0 : 8);
}

TEST_F(replayTest, aFullDiskLeavesARecordingThatPlaysToItsLastWholeFrame) {
    EXPECT_EXIT(recordUnderFileSizeLimit(), testing::ExitedWithCode(0),
                "test: the recording round.rec stops at frame [0-9]+ \\(.+\\); the "
                "game goes on without it");
    const std::string bytes = fileBytes(recordingFile);
    EXPECT_LE(bytes.size(), fileSizeLimit);
    EXPECT_GT(bytes.size(), fileSizeLimit - 200);
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    ASSERT_TRUE(reader.check(facts, error)) << error;
    EXPECT_FALSE(facts.finished);
    EXPECT_GT(facts.frames, 100);
    EXPECT_EXIT(replay(recordingFile), testing::ExitedWithCode(0),
                "ends after frame " + std::to_string(facts.frames) + ": the game that recorded");
}
