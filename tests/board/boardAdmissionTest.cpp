// What admission reads of a recording's header and length, through a real board: a game version
// the board does not take, a kit the game does not have, or a recording too short to hold a round
// is refused on arrival, each with its reason; an honest round, and one of a version the board was
// told to accept, are admitted and checked. A round reseeded with the board's seed as it began
// plays that seed, whatever the program started on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "aim/bullet.h"
#include "board/admission.h"
#include "platform/journal/journalFormat.h"
#include "scenes/gameHud.h"
#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

using journal::answer;
using journal::answerKind;
using journal::recordingFacts;

// The shortest round follows the game: a shot fired in the title's first frame lands landAge
// frames later, the title then ends, and the game scene counts gameStartTimer down to 0.
static_assert(board::shortestRoundFrames == landAge + 1 + gameStartTimer + 1);

constexpr std::int64_t playedMs = botRoundIssuedMs;
constexpr const char* otherVersion = "0.9.2-older";

// The recording written again, its header edited, every answer kept and every checksum made
// anew by the writer: well formed, and what the edit claims.
std::string withHeader(const std::string& bytes, const std::function<void(recordingFacts&)>& edit) {
    journal::recordingReader reader(bytes);
    recordingFacts facts;
    std::string error;
    if (!reader.check(facts, error)) {
        ADD_FAILURE() << "the honest recording does not read: " << error;
        return bytes;
    }
    const bool finished = facts.finished;
    edit(facts);
    journal::recordingWriter writer;
    std::string out = writer.start(facts);
    answer a;
    while (reader.next(a)) {
        writer.add(a);
    }
    return out + writer.takeFrame(finished);
}

// One frame of the title and the board's round seed, then a game's end claiming a score no round
// reaches.
std::string oneFrameClaiming(std::uint32_t seed, int score) {
    journal::recordingWriter writer;
    recordingFacts header;
    header.seed = seed;
    header.gameVersion = ZUVELO_VERSION;
    header.kit = "headless";
    std::string out = writer.start(header);
    answer table{answerKind::table};
    table.table = {100, 80, 60, 40, 20};
    writer.add(table);
    answer roundSeed{answerKind::roundSeed, journal::roundSeedGiven};
    roundSeed.seed = seed;
    writer.add(roundSeed);
    writer.add(answer{answerKind::pump});
    writer.add(answer{answerKind::gameEnd, score});
    return out + writer.takeFrame(true);
}

struct admissionCase {
    const char* label;
    // What is sent for a game of this seed, given the honest recording of it.
    std::function<std::string(std::uint32_t seed, const std::string& honest)> make;
    int status;          // the answer to the recording
    const char* reason;  // in that answer's error; empty for a recording admitted
};

const admissionCase cases[] = {
    {"an honest round", [](std::uint32_t, const std::string& honest) { return honest; }, 202, ""},
    {"a version the board was told to accept",
     [](std::uint32_t, const std::string& honest) {
         return withHeader(honest, [](recordingFacts& f) { f.gameVersion = otherVersion; });
     },
     202, ""},
    {"a version the board does not take",
     [](std::uint32_t, const std::string& honest) {
         return withHeader(honest, [](recordingFacts& f) { f.gameVersion = "0.0.1-evil"; });
     },
     422, "is of game version 0.0.1-evil; the board takes " ZUVELO_VERSION},
    {"no version",
     [](std::uint32_t, const std::string& honest) {
         return withHeader(honest, [](recordingFacts& f) { f.gameVersion.clear(); });
     },
     422, "names no game version"},
    {"a version that is none",
     [](std::uint32_t, const std::string& honest) {
         return withHeader(honest, [](recordingFacts& f) { f.gameVersion = "1.0.0\"><b>"; });
     },
     422, "names a game version that is none"},
    {"a kit the game does not have",
     [](std::uint32_t, const std::string& honest) {
         return withHeader(honest,
                           [](recordingFacts& f) { f.kit = "<img src=x onerror=alert(1)>"; });
     },
     422, "names a kit the game does not have; the board takes sdl, headless, web"},
    {"one frame claiming 999999",
     [](std::uint32_t seed, const std::string&) { return oneFrameClaiming(seed, 999999); }, 422,
     "holds 1 frames; a whole round takes at least 3272"},
};

TEST(boardAdmission, refusesOnArrivalWhatTheHeaderOrTheLengthGivesAway) {
    testDatabase database(storeKind::sqlite);
    boardProcess board({"--database", database.url(), "--games-per-minute", "1000",
                        "--recordings-per-minute", "1000", "--accept-version", otherVersion});
    ASSERT_NE(board.port(), 0) << board.log();
    auto client = board.client();
    for (const admissionCase& c : cases) {
        SCOPED_TRACE(c.label);
        const issued game = issueGame(client);
        const recording honest = honestRecording(game.seed);
        ASSERT_FALSE(honest.bytes.empty()) << "no recording was made for seed " << game.seed;
        database.backdate(game.game, playedMs);
        const reply r = sendRecording(client, game.game, c.make(game.seed, honest.bytes), "Ann");
        EXPECT_EQ(r.status, c.status) << r.body.dump();
        const json verdict = waitForVerdict(client, game.game);
        if (c.status == 202) {
            EXPECT_EQ(verdict.value("state", ""), "accepted") << verdict.dump();
            EXPECT_EQ(verdict.value("score", -1), honest.score) << verdict.dump();
        } else {
            EXPECT_NE(r.body.value("error", "").find(c.reason), std::string::npos) << r.body.dump();
            EXPECT_EQ(verdict.value("state", ""), "refused") << verdict.dump();
            EXPECT_EQ(r.body.dump().find('<'), std::string::npos) << "markup repeated";
        }
    }
}

struct reseededCase {
    const char* label;
    std::uint32_t startFrom;   // the start-up seed, beside the issued one
    std::uint32_t roundDelta;  // the round seed, beside the issued one
    int status;
};

TEST(boardAdmission, aRoundReseededAsItBeganIsJudgedByItsRoundSeed) {
    testDatabase database(storeKind::sqlite);
    boardProcess board({"--database", database.url(), "--games-per-minute", "1000",
                        "--recordings-per-minute", "1000"});
    ASSERT_NE(board.port(), 0) << board.log();
    auto client = board.client();
    const reseededCase cases[] = {{"the board's seed, from another start", 1, 0, 202},
                                  {"another seed, from the board's start", 0, 1, 422}};
    for (const reseededCase& c : cases) {
        SCOPED_TRACE(c.label);
        const issued game = issueGame(client);
        const recording made = honestRecording(game.seed + c.startFrom, game.seed + c.roundDelta);
        ASSERT_FALSE(made.bytes.empty());
        board::recordingSummary facts;
        std::string error;
        ASSERT_TRUE(board::summarize(made.bytes, facts, error)) << error;
        EXPECT_EQ(facts.seed, game.seed + c.startFrom);
        EXPECT_TRUE(facts.hasRoundSeed);
        EXPECT_EQ(facts.roundSeed, game.seed + c.roundDelta);
        // The start picture is hit 31 frames after the first; the bot's board waits two more.
        EXPECT_EQ(facts.roundFrame, board::titleLeastFrames + 1 + 1 + 2);

        database.backdate(game.game, playedMs);
        const reply r = sendRecording(client, game.game, made.bytes, "Ann");
        EXPECT_EQ(r.status, c.status) << r.body.dump();
        const json verdict = waitForVerdict(client, game.game);
        if (c.status == 202) {
            EXPECT_EQ(verdict.value("state", ""), "accepted") << verdict.dump();
            EXPECT_EQ(verdict.value("score", -1), made.score) << verdict.dump();
        } else {
            EXPECT_NE(r.body.value("error", "").find("another seed"), std::string::npos)
                << r.body.dump();
        }
    }
}

// Every round of the corpus, played with real input on the desktop and in the page, is as long
// as the board asks: the shortest round is no guess that an honest player could undercut.
TEST(boardAdmission, admitsEveryCorpusRound) {
    int rounds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(REPLAY_CORPUS)) {
        if (entry.path().extension() != ".zrec") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        board::recordingSummary facts;
        std::string error;
        ASSERT_TRUE(board::summarize(bytes, facts, error)) << error;
        // Played for no board (no round seed): what the board reads of their length holds.
        EXPECT_GE(facts.frames, board::shortestRoundFrames);
        EXPECT_LE(facts.frames, board::mostFrames);
        EXPECT_TRUE(facts.finished);
        EXPECT_EQ(facts.scores.size(), 1u);
        ++rounds;
    }
    EXPECT_GT(rounds, 0) << "no corpus in " << REPLAY_CORPUS;
}

}  // namespace
}  // namespace board_tests
