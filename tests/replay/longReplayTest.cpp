// A replay's memory does not grow with the length of its recording: a recording of hundreds of
// thousands of frames, as long as the format allows, plays through the headless kit holding no
// more of the kit's past than one frame of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/replay/replayFixture.h"

namespace {

using namespace replay_tests;
using journal::answer;
using journal::answerKind;

constexpr const char* shortFile = "short.zrec";
constexpr const char* longFile = "long.zrec";
constexpr int idleFrames = 20;         // the title, untouched, then Escape
constexpr int repeatedFrame = 10;      // a frame of the idle title, repeated
constexpr int extraFrames = 200'000;   // about a megabyte of frames
constexpr std::size_t frameWaits = 1;  // syncFrame waits once a frame

// The recording's answers grouped by frame (the last group holds what follows the last frame).
std::vector<std::vector<answer>> framesOf(const std::string& bytes, journal::recordingFacts& f) {
    journal::recordingReader reader(bytes);
    std::string error;
    EXPECT_TRUE(reader.check(f, error)) << error;
    std::vector<std::vector<answer>> frames(1);
    answer a;
    while (reader.next(a)) {
        frames.back().push_back(a);
        if (a.kind == answerKind::pump) {
            frames.emplace_back();
        }
    }
    return frames;
}

// The short recording with one of its idle frames played extraFrames more times.
std::string lengthened(const std::string& bytes) {
    journal::recordingFacts facts;
    const auto frames = framesOf(bytes, facts);
    journal::recordingWriter writer;
    std::string out = writer.start(facts);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const int times = f == repeatedFrame ? extraFrames + 1 : 1;
        for (int t = 0; t < times; ++t) {
            for (const answer& a : frames[f]) {
                writer.add(a);
            }
            out += writer.takeFrame(false);
            out.resize(out.size() - journal::endMarkBytes);  // only the last end mark stays
        }
    }
    return out + writer.takeFrame(facts.finished);
}

class longReplayTest : public replayTest {};

TEST_F(longReplayTest, keepsOneFrameOfTheKitsWaitsWhateverItsLength) {
    std::string error;
    ASSERT_TRUE(journal::startRecording("test", shortFile, error)) << error;
    headless::setScript([](int frame) { return headless::input{.escape = frame == idleFrames}; });
    ASSERT_EQ(runGame(seed), 0);
    journal::stop();
    journal::recordingFacts shortFacts;
    framesOf(fileBytes(shortFile), shortFacts);
    const int allFrames = shortFacts.frames + extraFrames;
    writeFile(longFile, lengthened(fileBytes(shortFile)));

    headless::reset();
    ASSERT_TRUE(journal::startReplay("test", longFile, error)) << error;
    EXPECT_EQ(journal::replayFacts().frames, allFrames);
    headless::setCheckingOnly(true);  // as zuvelo-replay plays it
    std::size_t mostWaits = 0;
    headless::setFrameHook([&mostWaits](int, const std::vector<headless::call>&) {
        mostWaits = std::max(mostWaits, headless::waits().size());
    });
    EXPECT_EQ(runGame(seed), 0);
    EXPECT_EQ(headless::frameNumber(), allFrames);
    EXPECT_EQ(mostWaits, frameWaits);
}

}  // namespace
