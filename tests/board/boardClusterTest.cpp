// Two board processes sharing one PostgreSQL database, one of them killed in the middle of its
// checks: the other takes its checks over once their lease runs out, and every honest game is
// accepted exactly once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

constexpr std::int64_t playedMs = botRoundIssuedMs;
constexpr int honestGames = 6;

int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(boardCluster, AKilledBoardsChecksAreTakenOverAndEachGameAcceptedOnce) {
    testDatabase database(storeKind::postgresql);
    if (database.url().empty()) {
        GTEST_SKIP() << database.why();
    }
    // Each replay takes a second longer than it needs, so that the kill finds checks under way;
    // a 3 s check gives a lease of 11 s.
    const std::vector<std::string> args = {"--database",       database.url(),
                                           "--replay-program", standInReplay("slow"),
                                           "--check-seconds",  "3"};
    boardProcess doomed(args), survivor(args);
    ASSERT_NE(doomed.port(), 0) << doomed.log();
    ASSERT_NE(survivor.port(), 0) << survivor.log();
    auto doomedClient = doomed.client();
    auto survivorClient = survivor.client();

    std::vector<issued> games;
    std::vector<recording> made;
    for (int i = 0; i < honestGames; ++i) {
        games.push_back(issueGame(i % 2 ? survivorClient : doomedClient));
        made.push_back(honestRecording(games.back().seed));
        database.backdate(games.back().game, playedMs);
    }
    for (int i = 0; i < honestGames; ++i) {
        ASSERT_EQ(sendRecording(i % 2 ? survivorClient : doomedClient, games[i].game, made[i].bytes,
                                "Player " + std::to_string(i))
                      .status,
                  202);
    }
    // Both are checking now; the doomed one dies with its replays half done.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    doomed.kill(SIGKILL);

    for (int i = 0; i < honestGames; ++i) {
        const json verdict = waitForVerdict(survivorClient, games[i].game);
        EXPECT_EQ(verdict.value("state", ""), "accepted") << verdict.dump() << survivor.log();
        EXPECT_EQ(verdict.value("score", -1), made[i].score);
    }
    const std::string logs = doomed.log() + survivor.log();
    EXPECT_GE(count(survivor.log(), "(taken again after its lease ran out): accepted"), 1)
        << "the kill found no check under way\n"
        << logs;
    for (const issued& game : games) {
        const std::string id = std::to_string(game.game);
        EXPECT_EQ(
            count(logs, "check " + id + ": accepted") +
                count(logs, "check " + id + " (taken again after its lease ran out): accepted"),
            1)
            << game.game << "\n"
            << logs;
    }
    EXPECT_EQ(getJson(survivorClient, "/api/top?limit=100").body.size(),
              static_cast<std::size_t>(honestGames));
    EXPECT_EQ(database.queuedChecks(), 0);
}

// Boards sharing a database share its limits: an address gets the rate and the queue of one
// board, however many serve it (two processes on one SQLite file, or on PostgreSQL).
class boardSharedLimits : public testing::TestWithParam<storeKind> {};

TEST_P(boardSharedLimits, TheLimitsOfAnAddressHoldOverEveryBoard) {
    testDatabase database(GetParam());
    if (database.url().empty()) {
        GTEST_SKIP() << database.why();
    }
    const std::vector<std::string> args = {"--database",           database.url(),
                                           "--replay-program",     standInReplay("hang"),
                                           "--check-seconds",      "2",
                                           "--games-per-minute",   "3",
                                           "--queued-per-address", "1"};
    boardProcess first(args), second(args);
    ASSERT_NE(first.port(), 0) << first.log();
    ASSERT_NE(second.port(), 0) << second.log();
    auto one = first.client();
    auto two = second.client();
    std::vector<issued> games = {issueGame(one), issueGame(two), issueGame(one)};
    const auto fourth = two.Post("/api/games", "", "application/octet-stream");
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->status, 429) << "each board counted the address on its own";

    std::vector<recording> made;
    for (const issued& game : games) {
        made.push_back(honestRecording(game.seed));
        database.backdate(game.game, playedMs);
    }
    EXPECT_EQ(sendRecording(one, games[0].game, made[0].bytes, "Ann").status, 202);
    const auto full =
        two.Post(("/api/games/" + std::to_string(games[1].game) + "/recording?name=Bo").c_str(),
                 honestHeaders(games[1].game, "Bo"), made[1].bytes, "application/octet-stream");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 429) << full->body;
    EXPECT_EQ(full->get_header_value("Retry-After"), "2");
    EXPECT_NE(full->body.find("wait for their check"), std::string::npos) << full->body;
    EXPECT_EQ(getJson(two, "/api/games/" + std::to_string(games[1].game)).body.value("state", ""),
              "issued")
        << "a full queue spends no game";
    // Once the first check is done (its replay hangs past 2 s), the queue has room again.
    EXPECT_EQ(waitForVerdict(one, games[0].game).value("state", ""), "refused");
    EXPECT_EQ(sendRecording(two, games[1].game, made[1].bytes, "Bo").status, 202);
}

INSTANTIATE_TEST_SUITE_P(stores, boardSharedLimits,
                         testing::Values(storeKind::sqlite, storeKind::postgresql),
                         [](const auto& info) {
                             return info.param == storeKind::sqlite ? "sqlite" : "postgresql";
                         });

}  // namespace
}  // namespace board_tests
