// The world board's seed reaching a whole round over the headless kit: asked for once the start
// picture is hit, waited for while it is pending, taken by the generator before the round draws
// a number, recorded and given back in a replay; a game for no board records nothing of it, and
// a board that never answers lets the round begin unranked after the title's wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "scenes/scenes.h"
#include "tests/replay/replayFixture.h"

namespace {

using namespace replay_tests;
using journal::roundSeedAnswer;
using journal::roundSeedState;

constexpr const char* recordingFile = "round.rec";
constexpr std::uint32_t boardSeed = 777'000'111u;

struct played {
    frameLogs logs;
    std::string bytes;
    std::string says;
    journal::recordingFacts facts;
    int roundSeedRecords = 0;
};

class roundSeedTest : public replayTest {
  protected:
    void TearDown() override {
        journal::setRoundSeedSource(nullptr);
        journal::setReplayStop(nullptr);
        roundSeedToPlay.reset();
        replayTest::TearDown();
    }

    // One round recorded from the given start-up seed, the source set as a board game sets it.
    static played record(unsigned startSeed, std::function<roundSeedAnswer()> source) {
        std::remove(recordingFile);
        std::remove("HiScore.dat");  // every round reads the same table
        journal::setRoundSeedSource(std::move(source));
        played p;
        std::string error;
        EXPECT_TRUE(journal::startRecording("test", recordingFile, error)) << error;
        headless::reset();
        headless::setFrameHook(
            [&p](int, const std::vector<headless::call>& calls) { p.logs.push_back(calls); });
        roundPlayer player;
        headless::setScript([&player](int frame) { return player.next(frame); });
        testing::internal::CaptureStdout();
        EXPECT_EQ(runGame(startSeed), 0);
        p.says = testing::internal::GetCapturedStdout();
        headless::setFrameHook(nullptr);
        journal::stop();
        journal::setRoundSeedSource(nullptr);
        p.bytes = fileBytes(recordingFile);
        journal::recordingReader reader(p.bytes);
        EXPECT_TRUE(reader.check(p.facts, error)) << error;
        journal::answer a;
        while (reader.next(a)) {
            p.roundSeedRecords += a.kind == journal::answerKind::roundSeed ? 1 : 0;
        }
        return p;
    }

    // The recording replayed with a source that must not be asked: a replay answers from the
    // recording alone.
    static frameLogs replayed(std::string& says) {
        journal::setRoundSeedSource([] {
            ADD_FAILURE() << "a replay asked the board";
            return roundSeedAnswer{};
        });
        testing::internal::CaptureStdout();
        frameLogs logs = replay(recordingFile);
        says = testing::internal::GetCapturedStdout();
        return logs;
    }
};

// Answers pending for the first calls, then the seed.
std::function<roundSeedAnswer()> pendingThenSeed(int pendingCalls, std::uint32_t seed) {
    return [left = pendingCalls, seed]() mutable {
        return left-- > 0 ? roundSeedAnswer{roundSeedState::pending}
                          : roundSeedAnswer{roundSeedState::seed, seed};
    };
}

// The round's frames, from its first (the frame the seed came in) to the end.
frameLogs roundFrames(const played& p) {
    return frameLogs(p.logs.begin() + p.facts.roundFrame - 1, p.logs.end());
}

TEST_F(roundSeedTest, theBoardsSeedPlaysTheRoundWhateverTheStartUpSeedAndReplaysExactly) {
    const played first = record(1, pendingThenSeed(3, boardSeed));
    ASSERT_TRUE(first.says.starts_with("score: ")) << first.says;
    EXPECT_TRUE(first.facts.hasRoundSeed);
    EXPECT_EQ(first.facts.roundSeed, boardSeed);
    EXPECT_EQ(first.roundSeedRecords, 4);  // three pending, then the seed
    // The player fires in the title's second frame and the shot lands landAge (30) frames on:
    // without a board the round would begin in the 33rd frame; here three frames later.
    EXPECT_EQ(first.facts.roundFrame, 36);

    std::string says;
    const frameLogs again = replayed(says);
    EXPECT_EQ(says, first.says);
    EXPECT_EQ(firstDifference(first.logs, again, everyCall), "");

    // Another start-up seed scatters the title's shots elsewhere, but the round is the same;
    // another board seed makes another round.
    const played otherStart = record(2, pendingThenSeed(3, boardSeed));
    EXPECT_EQ(firstDifference(roundFrames(first), roundFrames(otherStart), everyCall), "");
    const played otherSeed = record(1, pendingThenSeed(3, boardSeed + 1));
    EXPECT_NE(firstDifference(roundFrames(first), roundFrames(otherSeed), drawing), "");
}

// A game for no board, or one whose board has no seed to give, records nothing of it: its
// recording is byte for byte what it was before the board could give seeds.
TEST_F(roundSeedTest, noSourceOrNoneRecordsNothing) {
    const played noSource = record(5, nullptr);
    int asked = 0;
    const played none = record(5, [&asked] {
        ++asked;
        return roundSeedAnswer{};
    });
    EXPECT_EQ(asked, 1);  // the round began at once
    for (const played* p : {&noSource, &none}) {
        EXPECT_EQ(p->roundSeedRecords, 0);
        EXPECT_FALSE(p->facts.hasRoundSeed);
        EXPECT_EQ(p->facts.roundFrame, 0);
    }
    EXPECT_EQ(none.bytes, noSource.bytes);
    EXPECT_EQ(firstDifference(noSource.logs, none.logs, everyCall), "");
}

int framesSayingAsking(const played& p) {
    int frames = 0;
    for (const auto& calls : p.logs) {
        frames += std::any_of(calls.begin(), calls.end(), [](const headless::call& c) {
            return c.name == "DrawText" && c.text == "asking the world board...";
        });
    }
    return frames;
}

// A board that never answers keeps the title waiting 5 s of frames, asked once a frame; then the
// round begins on the start-up seed, and replays so.
TEST_F(roundSeedTest, aBoardThatNeverAnswersLetsTheRoundBeginUnranked) {
    const played unranked = record(5, nullptr);
    int asked = 0;
    const played waited = record(5, [&asked] {
        ++asked;
        return roundSeedAnswer{roundSeedState::pending};
    });
    EXPECT_EQ(asked, roundSeedWaitFrames);
    EXPECT_EQ(waited.roundSeedRecords, roundSeedWaitFrames);
    EXPECT_FALSE(waited.facts.hasRoundSeed);
    EXPECT_EQ(waited.logs.size(), unranked.logs.size() + roundSeedWaitFrames - 1);
    // The title says it is asking in every frame it waits, and never without a board.
    EXPECT_EQ(framesSayingAsking(waited), roundSeedWaitFrames - 1);
    EXPECT_EQ(framesSayingAsking(unranked), 0);

    std::string says;
    const frameLogs again = replayed(says);
    EXPECT_EQ(says, waited.says);
    EXPECT_EQ(firstDifference(waited.logs, again, everyCall), "");
}

int stoppedWith = -1;

// A round seed where the game asks for none does not match the game: the replay stops there.
TEST_F(roundSeedTest, aRoundSeedWhereTheGameAsksNoneIsAMismatch) {
    const played honest = record(5, nullptr);
    journal::recordingReader reader(honest.bytes);
    journal::recordingFacts facts;
    std::string error;
    ASSERT_TRUE(reader.check(facts, error)) << error;
    journal::recordingWriter writer;
    std::string forged = writer.start(facts);
    journal::answer seeded{journal::answerKind::roundSeed, journal::roundSeedGiven};
    seeded.seed = boardSeed;
    writer.add(seeded);  // before the title's first question
    journal::answer a;
    while (reader.next(a)) {
        writer.add(a);
    }
    writeFile(recordingFile, forged + writer.takeFrame(facts.finished));

    stoppedWith = -1;
    journal::setReplayStop([](int status) { stoppedWith = status; });
    testing::internal::CaptureStderr();
    replay(recordingFile, [](int) { return headless::input{.escape = stoppedWith != -1}; });
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stoppedWith, journal::statusMismatch);
    EXPECT_NE(said.find("frame 1: the game asked for a picture's size where the recording holds "
                        "the round's seed"),
              std::string::npos)
        << said;
}

}  // namespace
