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

constexpr std::int64_t playedMs = 11 * 60 * 1000;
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
    if (database.url().empty() || !whyNoRecordings().empty()) {
        GTEST_SKIP() << database.why() << whyNoRecordings();
    }
    // Each replay takes a second longer than it needs, so that the kill finds checks under way;
    // a 3 s check gives a lease of 11 s.
    const std::vector<std::string> args = {"--database",    database.url(),    "--replay-program",
                                           standInReplay(), "--check-seconds", "3"};
    const std::map<std::string, std::string> slow = {{"STAND_IN", "slow"},
                                                     {"STAND_IN_REPLAY", replayProgram()}};
    boardProcess doomed(args, slow), survivor(args, slow);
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

}  // namespace
}  // namespace board_tests
