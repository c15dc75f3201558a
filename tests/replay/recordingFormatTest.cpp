// The recording's bytes: every kind of answer comes back as it went in, extreme values included;
// a damaged recording, or one holding an answer no kit gives, is refused with one line saying
// what is wrong; the first version still reads.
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

// Builds an answer from its kind and value alone, leaving the other fields as the answer type
// initializes them.
answer scalar(answerKind kind, int value) {
    return answer{kind, value};
}

// Builds a position-style answer with value 0 and the given x and y.
answer pair(answerKind kind, int x, int y) {
    return answer{kind, 0, x, y};
}

answer table(std::array<int, 5> scores) {
    answer a{answerKind::table};
    a.table = scores;
    return a;
}

// Spreads the state parts evenly from first toward last in unsigned 32-bit arithmetic, which
// wraps. For example, check(0, 70) gives 0, 10, 20 and so on, while check(0xFFFFFFFFu,
// 0x80000000u) wraps and exercises values with the high bit set and clear.
answer check(std::uint32_t first, std::uint32_t last) {
    answer a{answerKind::state};
    for (std::size_t p = 0; p < journal::statePartCount; ++p) {
        a.state[p] = first + static_cast<std::uint32_t>(p) * (last - first) / 7;
    }
    return a;
}

// Fixed facts keep the header a known size: "1.0.0" and "headless" are what headerBytes counts, so
// the byte offsets in damages depend on these exact strings. The version parameter lets write
// produce older formats.
journal::recordingFacts header(int version = journal::formatVersion) {
    journal::recordingFacts facts;
    facts.version = version;
    facts.seed = 0xC0FFEEu;
    facts.gameVersion = "1.0.0";
    facts.kit = "headless";
    return facts;
}

// Frames of answers, each ended by the pump's answer, as a whole recording's bytes.
std::string write(const std::vector<std::vector<answer>>& frames, bool finished = true,
                  int version = journal::formatVersion) {
    // One writer for the whole recording, because only the final takeFrame should leave an end
    // mark behind.
    journal::recordingWriter writer;
    std::string bytes = writer.start(header(version));
    for (const auto& frame : frames) {
        for (const answer& a : frame) {
            writer.add(a);
        }
        // Every frame ends with a pump answer of 0, which is how the reader counts frames.
        writer.add(scalar(answerKind::pump, 0));
        bytes += writer.takeFrame(false);
        // takeFrame appends an end mark each time. Cutting it here means the only end mark left is
        // the one from the last call below.
        bytes.resize(bytes.size() - journal::endMarkBytes);
    }
    // No answers are added before this takeFrame, so it contributes the closing end mark and the
    // finished flag.
    return bytes + writer.takeFrame(finished);
}

// Compares every field except seed; the round-seed test checks seed separately.
void expectSame(const answer& got, const answer& want, std::size_t i) {
    EXPECT_EQ(got.kind, want.kind) << "answer " << i;
    EXPECT_EQ(got.value, want.value) << "answer " << i;
    EXPECT_EQ(got.x, want.x) << "answer " << i;
    EXPECT_EQ(got.y, want.y) << "answer " << i;
    EXPECT_EQ(got.table, want.table) << "answer " << i;
    EXPECT_EQ(got.state, want.state) << "answer " << i;
}

TEST(recordingFormatTest, everyAnswerComesBackAsItWentIn) {
    const std::vector<answer> answers = {
        pair(answerKind::mousePos, 400, 300),
        pair(answerKind::mousePos, 400, 300),
        pair(answerKind::mousePos, -5, 700),
        pair(answerKind::mousePos, journal::mouseLeftmost, journal::mouseBottommost),
        pair(answerKind::mousePos, journal::mouseRightmost, journal::mouseTopmost),
        scalar(answerKind::mousePos, -1),
        pair(answerKind::mousePos, 0, 0),
        scalar(answerKind::buttons, 0),
        scalar(answerKind::buttons, MouseLeft | MouseRight | MouseMiddle),
        scalar(answerKind::key, 1),
        scalar(answerKind::key, -1),
        scalar(answerKind::sound, 1),
        scalar(answerKind::sound, -1),
        scalar(answerKind::music, 0),
        scalar(answerKind::imageSize, -1),
        answer{answerKind::imageSize, 0, 180, 70},
        answer{answerKind::imageSize, 0, 0, 8192},
        table({30, 25, 20, 15, 10}),
        table({INT_MAX, 0, -1, INT_MIN, 99}),
        check(0, 0),
        check(0xFFFFFFFFu, 0x80000000u),
        scalar(answerKind::gameEnd, 0),
        scalar(answerKind::gameEnd, 37),
        scalar(answerKind::gameEnd, INT_MIN),
    };
    // The middle frame is empty, so it holds only its pump. This checks that an empty frame reads
    // back.
    const std::string bytes = write({answers, {}, answers});
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    ASSERT_TRUE(reader.check(facts, error)) << error;
    EXPECT_EQ(facts.version, journal::formatVersion);
    EXPECT_EQ(facts.seed, 0xC0FFEEu);
    EXPECT_EQ(facts.gameVersion, "1.0.0");
    EXPECT_EQ(facts.kit, "headless");
    // Frames are counted by pumps: 3 here, including the empty one.
    EXPECT_EQ(facts.frames, 3);
    EXPECT_TRUE(facts.finished);
    // The scores list holds one entry per gameEnd answer, in file order, including the 0, so two
    // copies of answers give six entries.
    EXPECT_EQ(facts.scores, (std::vector<int>{0, 37, INT_MIN, 0, 37, INT_MIN}));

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
    // After the last frame's pump the reader has nothing more to give.
    EXPECT_FALSE(reader.next(got));
}

// Both recordings have the same header and a single end mark, so the size difference is just the
// second frame's bytes.
TEST(recordingFormatTest, aStillMouseCostsOneByteAFrame) {
    const std::string one = write({{pair(answerKind::mousePos, 400, 300)}});
    const std::string two =
        write({{pair(answerKind::mousePos, 400, 300)}, {pair(answerKind::mousePos, 400, 300)}});
    EXPECT_EQ(two.size() - one.size(), 2u);  // the unmoved mouse and the frame's end
}

// A valid recording of three frames, the second moving the mouse far (varints of several bytes).
std::string sample() {
    // The damage offsets below depend on exactly these answers. Changing any of them moves the
    // bytes counted from either end.
    return write({{pair(answerKind::mousePos, 400, 300), scalar(answerKind::buttons, 0)},
                  {pair(answerKind::mousePos, journal::mouseRightmost, journal::mouseTopmost),
                   scalar(answerKind::buttons, 1), table({30, 25, 20, 15, 10})},
                  {scalar(answerKind::key, 0)}});
}

// Magic, version, seed, "1.0.0" and "headless" with their lengths, checksum.
constexpr std::size_t headerBytes = 8 + 2 + 4 + 6 + 9 + 4;

// Works on a copy taken by value and overwrites the single byte at the given offset.
std::string withByte(std::string bytes, std::size_t at, int value) {
    bytes.replace(at, 1, 1, static_cast<char>(value));
    return bytes;
}

// Toggles the lowest bit; at throws if the offset is past the end.
std::string flipped(const std::string& bytes, std::size_t at) {
    return withByte(bytes, at, bytes.at(at) ^ 0x01);
}

// Holds a label used for the test name, a function that damages the sample's bytes, and a fragment
// the error line must contain.
struct damage {
    const char* name;
    std::function<std::string(std::string)> make;
    const char* says;
};

// The header layout is an 8-byte magic, a 2-byte version at offsets 8-9, a seed at 10-13, a length
// byte at 14 followed by "1.0.0" at 15-19, a length byte at 20 followed by "headless" at 21-28,
// and a checksum at 29-32. That adds up to 8+2+4+6+9+4 = 33, so byte 33 is the first byte of frame
// 1.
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
    {"a later version", [](std::string b) { return withByte(b, 8, 4); }, "format version 4"},
    {"a kit name too long", [](std::string b) { return withByte(b, 20, 200); },
     "header is garbled"},
    {"a line break in the kit name", [](std::string b) { return withByte(b, 22, '\n'); },
     "header is garbled"},
    {"header changed", [](std::string b) { return flipped(b, 11); },  // in the seed
     "header's checksum"},
    {"an answer changed",  // the last frame's key answer: 0 becomes -1
     [](std::string b) { return flipped(b, b.size() - 11); }, "checksum does not match"},
    {"end's count changed", [](std::string b) { return flipped(b, b.size() - 8); },
     "checksum does not match"},
    {"garbage inside", [](std::string b) { return withByte(b, headerBytes, 0); },
     "garbled at byte 33"},
    {"bytes after the end", [](std::string b) { return b + "xyz"; }, "3 stray bytes"},
    {"two recordings in one", [](std::string b) { return b + b; }, "stray bytes"},
};

class damagedRecordingTest : public testing::TestWithParam<damage> {};

// The error must name the fault and stay on one line, with no newline anywhere in it.
TEST_P(damagedRecordingTest, isRefusedWithOneLineSayingWhatIsWrong) {
    const std::string bytes = GetParam().make(sample());
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    EXPECT_FALSE(reader.check(facts, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// Test names may contain only letters, digits and underscores, so every other character becomes
// '_'; for example, "a later version" becomes a_later_version. The cast to unsigned char keeps
// isalnum defined for negative char values.
INSTANTIATE_TEST_SUITE_P(cases, damagedRecordingTest, testing::ValuesIn(damages),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// If the undamaged sample failed to read, none of the refusals above would show anything about the
// damage.
TEST(recordingFormatTest, theSampleItselfIsWhole) {
    const std::string bytes = sample();
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    EXPECT_TRUE(reader.check(facts, error)) << error;
    EXPECT_EQ(facts.frames, 3);
}

// Pairs an answer that answerInRange rejects with a label used for the test name.
struct outOfRange {
    const char* name;
    answer a;
};

// Each would take the game where no kit can: written as the writer writes anything, refused by
// the reader before a frame plays.
const outOfRange outOfRanges[] = {
    {"mouse a picture's width and one left of it", pair(answerKind::mousePos, -801, 300)},
    {"mouse a picture's width and one right of it", pair(answerKind::mousePos, 1600, 300)},
    {"mouse a picture's height and one above it", pair(answerKind::mousePos, 400, -601)},
    {"mouse a picture's height and one below it", pair(answerKind::mousePos, 400, 1200)},
    {"mouse at 65535", pair(answerKind::mousePos, 65535, 65535)},
    {"mouse far up", pair(answerKind::mousePos, 0, -65536)},
    {"mouse at thirty million", pair(answerKind::mousePos, 30'000'000, 300)},
    {"mouse at the least int", pair(answerKind::mousePos, INT_MIN, 0)},
    {"a fourth button", scalar(answerKind::buttons, 8)},
    {"buttons below none", scalar(answerKind::buttons, -1)},
    {"a key twice down", scalar(answerKind::key, 2)},
    {"a sound playing twice", scalar(answerKind::sound, 2)},
    {"music below failing", scalar(answerKind::music, -2)},
    {"a frame's end of 1", scalar(answerKind::pump, 1)},
    {"a picture too wide", answer{answerKind::imageSize, 0, 8193, 10}},
    {"a picture of negative height", answer{answerKind::imageSize, 0, 10, -1}},
    {"a picture's size answered 5", answer{answerKind::imageSize, 5, 10, 10}},
};

class outOfRangeTest : public testing::TestWithParam<outOfRange> {};

// Puts the bad answer in frame 2, after a valid frame 1, so the error must name that frame and the
// answer's kind. It also confirms that the writer stores the answer without rejecting it.
TEST_P(outOfRangeTest, isRefusedNamingTheAnswer) {
    const answer a = GetParam().a;
    EXPECT_FALSE(journal::answerInRange(a));
    const std::string bytes = write({{pair(answerKind::mousePos, 400, 300)}, {a}});
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    EXPECT_FALSE(reader.check(facts, error));
    EXPECT_NE(error.find(std::string("out of range at byte ")), std::string::npos) << error;
    EXPECT_NE(error.find("in frame 2: "), std::string::npos) << error;
    EXPECT_NE(error.find(journal::kindName(a.kind)), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(cases, outOfRangeTest, testing::ValuesIn(outOfRanges),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// In version 1 the header carries no game-version or kit text, so the kit reads back empty.
TEST(recordingFormatTest, theFirstVersionStillReadsButHoldsNoChecks) {
    const std::vector<std::vector<answer>> frames = {{pair(answerKind::mousePos, 400, 300)},
                                                     {scalar(answerKind::buttons, 1)}};
    const std::string first = write(frames, true, journal::firstVersion);
    // The version is stored little-endian in two bytes right after the 8-byte magic.
    EXPECT_EQ(first.substr(0, 10), std::string("ZUVELOR\n\x01\x00", 10));
    // The 15 bytes are the length-prefixed "1.0.0" (6 bytes) plus the length-prefixed "headless"
    // (9 bytes).
    EXPECT_EQ(write(frames).size() - first.size(), 15u);  // the version and kit texts
    journal::recordingReader reader(first);
    journal::recordingFacts facts;
    std::string error;
    ASSERT_TRUE(reader.check(facts, error)) << error;
    EXPECT_EQ(facts.version, 1);
    EXPECT_EQ(facts.seed, 0xC0FFEEu);
    EXPECT_EQ(facts.kit, "");
    EXPECT_EQ(facts.frames, 2);

    // State and gameEnd answers have no encoding in version 1, so reading them fails as garbled.
    for (const answer& a : {check(1, 2), scalar(answerKind::gameEnd, 5)}) {
        const std::string bytes = write({{a}}, true, journal::firstVersion);
        journal::recordingReader withCheck(bytes);
        EXPECT_FALSE(withCheck.check(facts, error)) << journal::kindName(a.kind);
        EXPECT_NE(error.find("garbled"), std::string::npos) << error;
    }
}

// The value chooses between a pending record and a given seed; only a given seed carries a
// meaningful seed field.
answer roundSeed(int value, std::uint32_t seed = 0) {
    answer a{answerKind::roundSeed, value};
    a.seed = seed;
    return a;
}

answer pending() {
    return roundSeed(journal::roundSeedPending);
}

answer seedOf(std::uint32_t seed) {
    return roundSeed(journal::roundSeedGiven, seed);
}

// An empty says means the recording should read. Then hasSeed, seed and frame are the expected
// facts, with frame being the 1-based frame the seed arrived in, or 0 when none did.
struct roundSeedCase {
    const char* name;
    std::vector<std::vector<answer>> frames;
    const char* says;  // "" for a recording that reads
    bool hasSeed = false;
    std::uint32_t seed = 0;
    int frame = 0;
};

// Byte positions start at 33. In aSecondSeed, seedOf(7) takes bytes 33-34, frame 1's pump is at 35
// and empty frame 2's pump is at 36, so the second seed starts at byte 37. In pendingAfterTheSeed
// the pending record lands at 35, and in aSeedAfterTheGame the seed follows a two-byte gameEnd and
// a pump, landing at 36.
const roundSeedCase roundSeedCases[] = {
    {"pendingThenTheSeed", {{}, {pending()}, {pending()}, {seedOf(7)}}, "", true, 7, 4},
    {"theLargestSeedAtOnce", {{seedOf(0xFFFFFFFFu)}}, "", true, 0xFFFFFFFFu, 1},
    {"seedZero", {{pending()}, {seedOf(0)}}, "", true, 0, 2},
    {"pendingUntilTheWaitRanOut", {{pending()}, {pending()}, {}}, ""},
    {"aSecondSeed",
     {{seedOf(7)}, {}, {seedOf(8)}},
     "a round seed at byte 37 in frame 3, after the round's seed came"},
    {"pendingAfterTheSeed",
     {{seedOf(7), pending()}},
     "a pending round seed at byte 35 in frame 1, after the round's seed came"},
    {"aSeedAfterTheGame",
     {{scalar(answerKind::gameEnd, 40)}, {seedOf(7)}},
     "a round seed at byte 36 in frame 2, after a game ended"},
};

class roundSeedFormatTest : public testing::TestWithParam<roundSeedCase> {};

TEST_P(roundSeedFormatTest, readsBackOnlyOneSeedBeforeTheGame) {
    const roundSeedCase& c = GetParam();
    const std::string bytes = write(c.frames);
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    // For refused cases the whole error line must match exactly, not just contain a fragment.
    if (*c.says != '\0') {
        EXPECT_FALSE(reader.check(facts, error));
        EXPECT_EQ(error, c.says);
        return;
    }
    // For a readable recording, the facts are checked first, then every answer is read back, each
    // frame followed by its pump.
    ASSERT_TRUE(reader.check(facts, error)) << error;
    EXPECT_EQ(facts.hasRoundSeed, c.hasSeed);
    EXPECT_EQ(facts.roundSeed, c.seed);
    EXPECT_EQ(facts.roundFrame, c.frame);
    std::size_t i = 0;
    answer got;
    for (const auto& frame : c.frames) {
        for (const answer& want : frame) {
            ASSERT_TRUE(reader.next(got));
            expectSame(got, want, i++);
            EXPECT_EQ(got.seed, want.seed) << "answer " << i;
        }
        ASSERT_TRUE(reader.next(got));
        EXPECT_EQ(got.kind, answerKind::pump);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, roundSeedFormatTest, testing::ValuesIn(roundSeedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The round seed came with version 3: an older recording holding one, or a record of it that is
// neither pending nor a seed, is garbled.
TEST(recordingFormatTest, aRoundSeedOutsideItsFormIsGarbled) {
    // Round seeds arrived with version 3, so a version-2 recording containing one must be refused.
    const std::string older = write({{seedOf(7)}}, true, 2);
    const std::string third = write({{pending()}});
    // Pins the first byte of the pending record, so the 0xB2 edit below is known to land on it. If
    // the encoding changes, the test stops here instead of quietly damaging some other byte.
    ASSERT_EQ(static_cast<std::uint8_t>(third.at(headerBytes)), 0xB0);
    for (const std::string& bytes : {older, withByte(third, headerBytes, 0xB2)}) {
        journal::recordingReader reader(bytes);
        journal::recordingFacts facts;
        std::string error;
        EXPECT_FALSE(reader.check(facts, error));
        // Both recordings fail at the same byte, 33, the first after the header, where the
        // round-seed record begins.
        EXPECT_EQ(error, "garbled at byte 33");
    }
}

}  // namespace
