// A recording proves its game: a replay that parts from it, however the recording was changed
// (checksums mended), stops with status 1 and one line naming the frame and what differs; an
// honest recording replays to status 0 with every check matched; an answer no kit gives is
// refused before anything plays.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/journalStart.h"
#include "tests/replay/replayFixture.h"

namespace {

using namespace replay_tests;
using journal::answer;
using journal::answerKind;

constexpr const char* honestFile = "honest.zrec";
constexpr const char* editedFile = "edited.zrec";

// The recording's answers run through edit (which sees each answer with its 1-based frame and may
// change it), written again whole: the checksums match, the game does not.
using answerEdit = std::function<void(journal::recordingFacts&, answer&, int frame)>;

struct edited {
    std::string bytes;
    int firstFrame = -1;  // the frame of the first answer edit changed; 0 for the header
};

bool same(const answer& a, const answer& b) {
    return a.kind == b.kind && a.value == b.value && a.x == b.x && a.y == b.y &&
           a.table == b.table && a.state == b.state;
}

edited rewritten(const std::string& bytes, const answerEdit& edit) {
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    EXPECT_TRUE(reader.check(facts, error)) << error;
    edited out;
    answer a;
    const std::uint32_t seedBefore = facts.seed;
    edit(facts, a, 0);  // frame 0: the header alone
    out.firstFrame = facts.seed != seedBefore ? 0 : -1;
    journal::recordingWriter writer;
    out.bytes = writer.start(facts);
    while (reader.next(a)) {
        const answer before = a;
        const int frame = writer.frames() + 1;
        edit(facts, a, frame);
        if (out.firstFrame < 0 && !same(a, before)) {
            out.firstFrame = frame;
        }
        writer.add(a);
    }
    out.bytes += writer.takeFrame(facts.finished);
    return out;
}

struct forgery {
    const char* name;
    answerEdit edit;
    const char* says;    // a regular expression for the one line, after "frame N: "
    bool atEditedFrame;  // N is the frame of the edit; else a later one, where it shows
};

// The game scene checks its state every stateCheckFrames; the first of the round's game is well
// before frame 400 and a shot is fired soon after it starts.
const forgery forgeries[] = {
    {"another seed", [](auto& facts, auto&, int frame) { facts.seed += frame == 0 ? 1 : 0; },
     "the (cue|targets|item) differs: recorded [0-9a-f]+, replayed [0-9a-f]+\n", false},
    {"a higher score claimed",
     [](auto&, answer& a, int) { a.value += a.kind == answerKind::gameEnd ? 10 : 0; },
     "the score at the game's end differs: recorded [0-9]+, replayed [0-9]+\n", true},
    {"a check of the targets changed",
     [](auto&, answer& a, int frame) {
         if (a.kind == answerKind::state && frame >= 400) {
             a.state[static_cast<std::size_t>(journal::statePart::targets)] ^= 1;
         }
     },
     "the targets differs", true},
    {"every shot moved a pixel",
     [](auto&, answer& a, int frame) {
         if (a.kind == answerKind::mousePos && a.value == 0 && frame > 400) {
             ++a.x;
         }
     },
     "the (shots|score|targets) differs", false},
    {"a frame's buttons answered as a key",
     [](auto&, answer& a, int frame) {
         if (frame == 700 && a.kind == answerKind::buttons) {
             a = answer{answerKind::key, 0};
         }
     },
     "the game asked for the mouse buttons where the recording holds a key", true},
};

class forgeryTest : public replayTest, public testing::WithParamInterface<forgery> {};

TEST_P(forgeryTest, isCaughtAtItsFrameWithStatusOne) {
    testing::internal::CaptureStdout();
    recordRound(honestFile, roundPlayer());
    const std::string honestSays = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(honestSays.starts_with("score: ")) << honestSays;
    const edited forged = rewritten(fileBytes(honestFile), GetParam().edit);
    ASSERT_GE(forged.firstFrame, 0) << "the edit changed nothing";
    writeFile(editedFile, forged.bytes);
    const std::string frame =
        GetParam().atEditedFrame ? std::to_string(forged.firstFrame) : std::string("[0-9]+");
    EXPECT_EXIT(replay(editedFile), testing::ExitedWithCode(journal::statusMismatch),
                "^test: edited.zrec: frame " + frame + ": " + GetParam().says);
}

INSTANTIATE_TEST_SUITE_P(cases, forgeryTest, testing::ValuesIn(forgeries), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST_F(replayTest, anHonestRoundCarriesItsScoreAndChecksAndReplaysWithThemAll) {
    testing::internal::CaptureStdout();
    recordRound(honestFile, roundPlayer());
    const std::string recordedSays = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(recordedSays.starts_with("score: ")) << recordedSays;
    const int recordedScore = std::stoi(recordedSays.substr(7));
    const std::string bytes = fileBytes(honestFile);
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    ASSERT_TRUE(reader.check(facts, error)) << error;
    EXPECT_EQ(facts.version, journal::formatVersion);
    EXPECT_EQ(facts.seed, seed);
    EXPECT_EQ(facts.kit, "headless");
    EXPECT_EQ(facts.gameVersion, ZUVELO_VERSION);
    EXPECT_EQ(facts.scores, std::vector<int>{recordedScore});
    int checks = 0;
    int framesSinceCheck = 0;
    int longestGap = 0;
    answer a;
    while (reader.next(a)) {
        framesSinceCheck += a.kind == answerKind::pump ? 1 : 0;
        if (a.kind == answerKind::state) {
            longestGap = checks++ > 0 ? std::max(longestGap, framesSinceCheck) : longestGap;
            framesSinceCheck = 0;
        }
    }
    EXPECT_GE(checks, 3241 / 60);  // at least once a second of the game's 3241 frames
    EXPECT_LE(longestGap, 60);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    replay(honestFile);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), recordedSays);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(replayTest, useSeedPlaysTheGivenSeedOnceInsteadOfAFreshOne) {
    journal::useSeed(77);
    EXPECT_EQ(journal::seed(1), 77u);
    EXPECT_EQ(journal::seed(1), 1u);
}

}  // namespace
