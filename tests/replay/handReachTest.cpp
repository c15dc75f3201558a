// Input a hand could make: a corpus round whose idle mouse is flung between +65535 and -65535,
// rewritten as the writer writes (every checksum whole), is refused by the reader and by
// zuvelo-replay before a frame plays, with a line naming the mouse and the frame; the round it
// was made from replays to its score. And a game over a window far wider than the picture
// records the mouse at the edge of that reach, so that its own recording replays.
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/replay/replayFixture.h"

namespace {

using namespace replay_tests;
using journal::answer;
using journal::answerKind;

const std::string corpus = testing_support::sourceDir() + "/tests/replay/corpus/";
constexpr const char* recordingFile = "reach.rec";

// The score scores.txt lists for a recording of the corpus.
std::string listedScore(const std::string& name) {
    std::istringstream lines(fileBytes(corpus + "scores.txt"));
    std::string file, score;
    while (lines >> file >> score) {
        if (file == name) {
            return score;
        }
    }
    ADD_FAILURE() << name << " is not in scores.txt";
    return "";
}

struct flung {
    std::string bytes;
    int firstFrame = 0;  // the frame of the first answer moved out of reach
};

// The recording with every mouse answer that repeats the one before (the mouse at rest) moved to
// +65535 and -65535 by turns, written again whole.
flung flingIdleMouse(const std::string& bytes) {
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    EXPECT_TRUE(reader.check(facts, error)) << error;
    journal::recordingWriter writer;
    flung out{writer.start(facts)};
    answer a;
    answer last{answerKind::mousePos, -1};
    int frame = 1;
    int sign = 1;
    while (reader.next(a)) {
        if (a.kind == answerKind::mousePos && a.value == 0) {
            const bool resting = last.value == 0 && a.x == last.x && a.y == last.y;
            last = a;
            if (resting) {
                a.x = a.y = sign * 65535;
                sign = -sign;
                out.firstFrame = out.firstFrame ? out.firstFrame : frame;
            }
        }
        writer.add(a);
        if (a.kind == answerKind::pump) {
            out.bytes += writer.takeFrame(false);
            out.bytes.resize(out.bytes.size() - journal::endMarkBytes);
            ++frame;
        }
    }
    out.bytes += writer.takeFrame(facts.finished);
    return out;
}

struct ran {
    int status = -1;
    std::string out;
    std::string err;
};

ran runReplayProgram(const testing_support::scratchDir& dir, const std::string& recording) {
    const std::string command = std::string(ZUVELO_REPLAY_PROGRAM) + " '" + recording + "' >'" +
                                dir.file("out.txt") + "' 2>'" + dir.file("err.txt") + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileBytes(dir.file("out.txt")),
            fileBytes(dir.file("err.txt"))};
}

TEST_F(replayTest, aCorpusRoundWithItsIdleMouseFlungFarIsRefusedNamingTheMouseAndTheFrame) {
    const flung round = flingIdleMouse(fileBytes(corpus + "desktop-1.zrec"));
    ASSERT_GT(round.firstFrame, 0) << "the round's mouse never rests";
    const std::string where = "in frame " + std::to_string(round.firstFrame) + ": ";

    journal::recordingReader reader(round.bytes);
    journal::recordingFacts facts;
    std::string error;
    EXPECT_FALSE(reader.check(facts, error));
    EXPECT_NE(error.find(where + "the mouse position at (65535, 65535)"), std::string::npos)
        << error;

    writeFile(dir.file("flung.zrec"), round.bytes);
    const ran refused = runReplayProgram(dir, dir.file("flung.zrec"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find(where + "the mouse position"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;

    const ran original = runReplayProgram(dir, corpus + "desktop-1.zrec");
    EXPECT_EQ(original.status, 0) << original.err;
    EXPECT_EQ(original.out, "score: " + listedScore("desktop-1.zrec") + "\n");
}

TEST_F(replayTest, aMouseBeyondAnyWindowsReachIsRecordedAtItsEdgeAndReplays) {
    std::string error;
    ASSERT_TRUE(journal::startRecording("test", recordingFile, error)) << error;
    const frameLogs recorded = runLogged([](int frame) {
        headless::input in;
        in.mouseX = frame % 2 ? -5000 : 9000;
        in.mouseY = frame % 2 ? 4000 : -3000;
        in.escape = frame >= 40;
        return in;
    });
    journal::stop();

    const std::string bytes = fileBytes(recordingFile);
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    ASSERT_TRUE(reader.check(facts, error)) << error;
    int mice = 0;
    for (answer a; reader.next(a);) {
        if (a.kind == answerKind::mousePos) {
            EXPECT_TRUE(a.x == journal::mouseLeftmost || a.x == journal::mouseRightmost) << a.x;
            EXPECT_TRUE(a.y == journal::mouseTopmost || a.y == journal::mouseBottommost) << a.y;
            ++mice;
        }
    }
    EXPECT_GT(mice, 0);
    EXPECT_EQ(firstDifference(recorded, replay(recordingFile), everyCall), "");
}

}  // namespace
