// The checking of recordings, with a stand-in for the replay: children that hang, crash, find a
// mismatch or run over the board's limits refuse their game with a reason that names no path,
// and the board goes on; ties go to the earlier game; the keeper's remove and check-all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

constexpr std::int64_t playedMs = botRoundIssuedMs;

class boardCheckTest : public testing::Test {
  protected:
    // A board whose replays are the stand-in's, behaving as mode says, for at most 2 s.
    std::unique_ptr<boardProcess> startBoard(const std::string& mode,
                                             std::vector<std::string> more = {}) {
        more.insert(more.begin(), {"--database", database.url(), "--replay-program",
                                   standIns.replay(mode), "--check-seconds", "2"});
        auto board = std::make_unique<boardProcess>(more);
        EXPECT_NE(board->port(), 0) << board->log();
        return board;
    }

    // Issues a game, sends an honest recording for it as if played live; the game's id.
    std::int64_t sendHonestGame(httplib::Client& client, const std::string& name) {
        const issued game = issueGame(client);
        const recording made = honestRecording(game.seed);
        database.backdate(game.game, playedMs);
        EXPECT_EQ(sendRecording(client, game.game, made.bytes, name).status, 202);
        return game.game;
    }

    testDatabase database{storeKind::sqlite};
    standInFolder standIns;
};

TEST_F(boardCheckTest, TheReplaysOwnVerdictsAndTheBoardsLimitsRefuseTheGame) {
    const std::string large = standIns.path() + "/large";
    std::ofstream(large).close();
    std::filesystem::resize_file(large, 64 << 20);  // more than the replay may take in
    const struct {
        const char* mode;
        std::vector<std::string> options;
        const char* reason;
    } cases[] = {
        {"hang", {}, "the replay ran over its time limit of 2 s"},
        {"crash", {}, "the replay crashed (signal 11, SEGV)"},
        {"mismatch", {}, "the replay does not match the recording: frame 12: the state differs"},
        {"paths", {}, "the recording cannot be replayed: not a recording: (a file) "},
        {"spin", {"--check-seconds", "8"}, "the replay ran over its CPU limit of 8 s"},
#ifndef ZUVELO_BOARD_NO_MEMORY_LIMIT
        {"memory", {"--check-memory", "24"}, "the replay ran over its memory limit of 24 MB"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto board = startBoard(c.mode, c.options);
        auto client = board->client();
        const std::int64_t game = sendHonestGame(client, "Ann");
        const json verdict = waitForVerdict(client, game);
        const std::string reason = verdict.value("reason", "");
        EXPECT_EQ(verdict.value("state", ""), "refused") << verdict.dump();
        EXPECT_EQ(reason.substr(0, std::string(c.reason).size()), c.reason) << board->log();
        EXPECT_EQ(reason.find('/'), std::string::npos) << reason;
        EXPECT_NE(issueGame(client).game, 0) << "the board stopped serving";
        EXPECT_NE(board->log().find("check " + std::to_string(game) + ": refused: " + reason),
                  std::string::npos)
            << board->log();
    }
    // The verdicts stay; the refused recordings' bytes are gone.
    EXPECT_EQ(database.number("SELECT COUNT(*) FROM games WHERE state = 'refused'"),
              static_cast<std::int64_t>(std::size(cases)));
    EXPECT_EQ(database.number("SELECT COUNT(*) FROM games WHERE recording IS NOT NULL"), 0);
}

TEST_F(boardCheckTest, TiesGoToTheEarlierGameAndTheKeeperCanRemoveAndRecheck) {
    std::int64_t earlier = 0, later = 0;
    {
        const auto board = startBoard("score");  // every replay reaches 7
        auto client = board->client();
        const issued first = issueGame(client);
        const issued second = issueGame(client);
        const recording firstMade = honestRecording(first.seed);
        const recording secondMade = honestRecording(second.seed);
        earlier = first.game;
        later = second.game;
        database.backdate(earlier, playedMs);
        database.backdate(later, playedMs);
        // The later game arrives and is checked first; the earlier still ranks above it.
        ASSERT_EQ(sendRecording(client, later, secondMade.bytes, "Bob").status, 202);
        ASSERT_EQ(waitForVerdict(client, later).value("rank", 0), 1);
        ASSERT_EQ(sendRecording(client, earlier, firstMade.bytes, "Ann").status, 202);
        EXPECT_EQ(waitForVerdict(client, earlier).value("rank", 0), 1);
        EXPECT_EQ(getJson(client, "/api/games/" + std::to_string(later)).body.value("rank", 0), 2);
    }
    auto command = [&](std::vector<std::string> words, const std::string& mode, std::string& out) {
        words.insert(words.begin(), {boardProgram(), "--database", database.url(),
                                     "--replay-program", standIns.replay(mode)});
        return runProgram(words, &out);
    };
    std::string out;
    EXPECT_EQ(command({"check-all"}, "score", out), 0);
    EXPECT_NE(out.find("0 of 2 accepted games no longer replay"), std::string::npos) << out;
    // After an update of the game, replays that differ are listed by game.
    EXPECT_EQ(command({"check-all"}, "mismatch", out), 1);
    EXPECT_NE(out.find(std::to_string(earlier) + ": the replay does not match"), std::string::npos)
        << out;
    EXPECT_NE(out.find("2 of 2 accepted games"), std::string::npos) << out;

    EXPECT_EQ(command({"remove", std::to_string(earlier)}, "score", out), 0) << out;
    EXPECT_EQ(command({"remove", std::to_string(earlier)}, "score", out), 1) << out;
    EXPECT_NE(out.find("no accepted game"), std::string::npos) << out;
    EXPECT_EQ(command({"remove", "12; DROP TABLE games"}, "score", out), 1) << out;

    const auto board = startBoard("score");
    auto client = board->client();
    const json top = getJson(client, "/api/top").body;
    ASSERT_EQ(top.size(), 1u) << top.dump();
    EXPECT_EQ(top[0].value("game", std::int64_t{0}), later);
    EXPECT_EQ(top[0].value("rank", 0), 1);
    EXPECT_EQ(getJson(client, "/api/games/" + std::to_string(earlier)).body.value("state", ""),
              "removed");
}

}  // namespace
}  // namespace board_tests
