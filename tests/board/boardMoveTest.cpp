// A board moved to another store answers every game, the ranking and every recording exactly
// as before, and checks the games that were waiting for their check; a board stopped with
// SIGTERM finishes the check under way.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "board/common.h"
#include "tests/board/boardHarness.h"
#include "tests/board/storeFixture.h"

namespace board_tests {
namespace {

using board::openStore;

// Every answer a client can have of these games, status and body, as the board gives them.
std::vector<std::string> answers(boardProcess& board, const std::vector<std::int64_t>& games) {
    auto client = board.client();
    std::vector<std::string> paths = {"/api/top?limit=100", "/"};
    for (const std::int64_t game : games) {
        paths.push_back("/api/games/" + std::to_string(game));
        paths.push_back("/api/games/" + std::to_string(game) + "/recording");
    }
    std::vector<std::string> out;
    for (const std::string& path : paths) {
        const auto res = client.Get(path.c_str());
        out.push_back(path + " " + (res ? std::to_string(res->status) + " " + res->body : "-"));
    }
    return out;
}

class boardMoveTest : public storePairTest {
  protected:
    // A board over the store whose every replay scores 7.
    std::unique_ptr<boardProcess> serve(const std::string& url) {
        auto board = std::make_unique<boardProcess>(std::vector<std::string>{
            "--database", url, "--replay-program", standInReplay("score")});
        EXPECT_NE(board->port(), 0) << board->log();
        return board;
    }

    int import(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {boardProgram(), "--database", to.url()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"import", from.url()});
        std::string out;
        const int status = runProgram(args, &out);
        EXPECT_EQ(status, 0) << out;
        return status;
    }
};

TEST_P(boardMoveTest, TheMovedBoardAnswersAsBeforeAndChecksWhatWasWaiting) {
    const everyState games = fillEveryState(*openStore(from.url()), 1, false);
    std::vector<std::string> before;
    {
        const auto board = serve(from.url());
        before = answers(*board, games.all());
    }
    ASSERT_EQ(import({}), 0);
    {
        const auto board = serve(to.url());
        const std::vector<std::string> after = answers(*board, games.all());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i], before[i]);
        }
    }
    // A game sent to the old board just before it stopped, taken across with --merge.
    const auto source = openStore(from.url());
    source->addGame(issuedRow(500, 9, board::nowMs()));
    ASSERT_EQ(source->queueRecording(500, "Late", "127.0.0.1", "bytes", board::nowMs(), 10),
              board::queueResult::queued);
    ASSERT_EQ(import({"--merge"}), 0);
    const auto board = serve(to.url());
    auto client = board->client();
    const json verdict = waitForVerdict(client, 500);
    EXPECT_EQ(verdict.value("state", ""), "accepted") << verdict.dump() << board->log();
    EXPECT_EQ(verdict.value("score", 0), 7);
}

INSTANTIATE_TEST_SUITE_P(
    pairs, boardMoveTest,
    testing::Values(storePair{storeKind::sqlite, storeKind::sqlite, "SQLiteToSQLite"},
                    storePair{storeKind::sqlite, storeKind::postgresql, "SQLiteToPostgreSQL"},
                    storePair{storeKind::postgresql, storeKind::sqlite, "PostgreSQLToSQLite"}),
    [](const auto& info) { return std::string(info.param.name); });

// systemd stops the board with SIGTERM to the board alone: the replay under way runs to its
// end and its verdict is kept, and the board ends with status 0.
TEST(boardStopTest, SigtermFinishesTheCheckUnderWay) {
    testDatabase database{storeKind::sqlite};
    boardProcess board({"--database", database.url(), "--replay-program", standInReplay("slow")});
    ASSERT_NE(board.port(), 0) << board.log();
    auto client = board.client();
    const issued game = issueGame(client);
    const recording made = honestRecording(game.seed);
    database.backdate(game.game, botRoundIssuedMs);
    ASSERT_EQ(sendRecording(client, game.game, made.bytes, "Ann").status, 202);
    const auto store = openStore(database.url());
    for (int wait = 0; wait < 100; ++wait) {  // until a worker has taken it
        const auto games = storedGames(*store);
        if (games.size() == 1 && games[0].check && games[0].check->attempts == 1) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    board.kill(SIGTERM);
    const auto settled = store->findGame(game.game);
    ASSERT_TRUE(settled);
    EXPECT_EQ(settled->state, board::gameState::accepted) << board.log();
    EXPECT_EQ(settled->score, made.score);
    EXPECT_NE(board.log().find("zuvelo-board: stopped"), std::string::npos) << board.log();
}

}  // namespace
}  // namespace board_tests
