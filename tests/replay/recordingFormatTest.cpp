// The recording's bytes: every kind of answer comes back as it went in, extreme values included,
// and a damaged recording is refused with one line saying what is wrong.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "platform/journal/journalFormat.h"
#include "platform/platform.h"

namespace {

using journal::answer;
using journal::answerKind;

answer scalar(answerKind kind, int value) {
    return answer{kind, value};
}

answer pair(answerKind kind, int x, int y) {
    return answer{kind, 0, x, y};
}

answer table(std::array<int, 5> scores) {
    answer a{answerKind::table};
    a.table = scores;
    return a;
}

// Frames of answers, each ended by the pump's answer, as a whole recording's bytes.
std::string write(const std::vector<std::vector<answer>>& frames, bool finished = true) {
    journal::recordingWriter writer;
    std::string bytes = writer.start(0xC0FFEEu);
    for (const auto& frame : frames) {
        for (const answer& a : frame) {
            writer.add(a);
        }
        writer.add(scalar(answerKind::pump, 0));
        bytes += writer.takeFrame(false);
        bytes.resize(bytes.size() - journal::endMarkBytes);
    }
    return bytes + writer.takeFrame(finished);
}

void expectSame(const answer& got, const answer& want, std::size_t i) {
    EXPECT_EQ(got.kind, want.kind) << "answer " << i;
    EXPECT_EQ(got.value, want.value) << "answer " << i;
    EXPECT_EQ(got.x, want.x) << "answer " << i;
    EXPECT_EQ(got.y, want.y) << "answer " << i;
    EXPECT_EQ(got.table, want.table) << "answer " << i;
}

TEST(recordingFormatTest, everyAnswerComesBackAsItWentIn) {
    const std::vector<answer> answers = {
        pair(answerKind::mousePos, 400, 300),
        pair(answerKind::mousePos, 400, 300),
        pair(answerKind::mousePos, -5, 700),
        pair(answerKind::mousePos, INT_MIN, INT_MAX),
        pair(answerKind::mousePos, INT_MAX, INT_MIN),
        scalar(answerKind::mousePos, -1),
        pair(answerKind::mousePos, 0, 0),
        scalar(answerKind::buttons, 0),
        scalar(answerKind::buttons, MouseLeft | MouseRight | MouseMiddle),
        scalar(answerKind::key, 1),
        scalar(answerKind::sound, 12),
        scalar(answerKind::sound, 13),
        scalar(answerKind::music, INT_MIN),
        scalar(answerKind::music, INT_MAX),
        scalar(answerKind::imageSize, -1),
        answer{answerKind::imageSize, 0, 180, 70},
        answer{answerKind::imageSize, 5, -1, INT_MAX},
        table({30, 25, 20, 15, 10}),
        table({INT_MAX, 0, -1, INT_MIN, 99}),
    };
    const std::string bytes = write({answers, {}, answers});
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    ASSERT_TRUE(reader.check(facts, error)) << error;
    EXPECT_EQ(facts.seed, 0xC0FFEEu);
    EXPECT_EQ(facts.frames, 3);
    EXPECT_TRUE(facts.finished);

    std::vector<answer> want;
    for (int frame = 0; frame < 3; ++frame) {
        if (frame != 1) {
            want.insert(want.end(), answers.begin(), answers.end());
        }
        want.push_back(scalar(answerKind::pump, 0));
    }
    answer got;
    for (std::size_t i = 0; i < want.size(); ++i) {
        ASSERT_TRUE(reader.next(got)) << "answer " << i;
        expectSame(got, want[i], i);
    }
    EXPECT_FALSE(reader.next(got));
}

TEST(recordingFormatTest, aStillMouseCostsOneByteAFrame) {
    const std::string one = write({{pair(answerKind::mousePos, 400, 300)}});
    const std::string two =
        write({{pair(answerKind::mousePos, 400, 300)}, {pair(answerKind::mousePos, 400, 300)}});
    EXPECT_EQ(two.size() - one.size(), 2u);  // the unmoved mouse and the frame's end
}

// A valid recording of three frames, the second moving the mouse far (varints of several bytes).
std::string sample() {
    return write({{pair(answerKind::mousePos, 400, 300), scalar(answerKind::buttons, 0)},
                  {pair(answerKind::mousePos, 90000, -90000), scalar(answerKind::buttons, 1),
                   table({30, 25, 20, 15, 10})},
                  {scalar(answerKind::key, 0)}});
}

constexpr std::size_t headerBytes = 18;

std::string withByte(std::string bytes, std::size_t at, int value) {
    bytes.replace(at, 1, 1, static_cast<char>(value));
    return bytes;
}

std::string flipped(const std::string& bytes, std::size_t at) {
    return withByte(bytes, at, bytes.at(at) ^ 0x01);
}

struct damage {
    const char* name;
    std::function<std::string(std::string)> make;
    const char* says;
};

const damage damages[] = {
    {"empty", [](std::string) { return std::string(); }, "empty"},
    {"text", [](std::string) { return std::string("score: 12\n"); }, "not a Zuvelo recording"},
    {"another kind of file", [](std::string) { return std::string("\x89PNG\r\n\x1a\n....."); },
     "not a Zuvelo recording"},
    {"cut in the magic", [](std::string b) { return b.substr(0, 4); },
     "cut short inside its header"},
    {"cut in the header", [](std::string b) { return b.substr(0, headerBytes - 1); },
     "cut short inside its header"},
    {"cut after the header", [](std::string b) { return b.substr(0, headerBytes); },
     "cut short after frame 0"},
    {"cut inside a number", [](std::string b) { return b.substr(0, headerBytes + 2); },
     "cut short in frame 1"},
    {"cut after a whole frame", [](std::string b) { return b.substr(0, b.size() - 11); },
     "cut short after frame 2"},
    {"cut in the end mark", [](std::string b) { return b.substr(0, b.size() - 1); },
     "cut short inside its end mark"},
    {"another version", [](std::string b) { return withByte(b, 8, 2); }, "format version 2"},
    {"header changed", [](std::string b) { return flipped(b, 11); },  // in the seed
     "header's checksum"},
    {"an answer changed",  // the last frame's key answer: 0 becomes -1
     [](std::string b) { return flipped(b, b.size() - 11); }, "checksum does not match"},
    {"end's count changed", [](std::string b) { return flipped(b, b.size() - 8); },
     "checksum does not match"},
    {"garbage inside", [](std::string b) { return withByte(b, headerBytes, 0); },
     "garbled at byte 18"},
    {"bytes after the end", [](std::string b) { return b + "xyz"; }, "3 stray bytes"},
    {"two recordings in one", [](std::string b) { return b + b; }, "stray bytes"},
};

class damagedRecordingTest : public testing::TestWithParam<damage> {};

TEST_P(damagedRecordingTest, isRefusedWithOneLineSayingWhatIsWrong) {
    const std::string bytes = GetParam().make(sample());
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    EXPECT_FALSE(reader.check(facts, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(cases, damagedRecordingTest, testing::ValuesIn(damages),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(recordingFormatTest, theSampleItselfIsWhole) {
    const std::string bytes = sample();
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    EXPECT_TRUE(reader.check(facts, error)) << error;
    EXPECT_EQ(facts.frames, 3);
}

}  // namespace
