// What a keeper watches: /api/health with the store and its queue, 503 while the store is away
// and 200 once it is back, and /metrics as Prometheus reads it, counting what happened.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

constexpr std::int64_t playedMs = botRoundIssuedMs;

// Prometheus' text format, line by line: every sample of a family whose TYPE came first, a
// name, labels in braces and a number. The samples by name and labels; empty when a line is
// not of the format (the failure says which).
std::map<std::string, double> parseMetrics(const std::string& text) {
    static const std::regex help(R"(# HELP [a-zA-Z_:][a-zA-Z0-9_:]* .*)");
    static const std::regex type(
        R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|summary|histogram|untyped))");
    static const std::regex sample(
        R"re(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{[a-zA-Z_][a-zA-Z0-9_]*="[^"\\]*"(,[a-zA-Z_][a-zA-Z0-9_]*="[^"\\]*")*\})? (-?[0-9.]+(e[-+]?[0-9]+)?))re");
    std::map<std::string, double> samples;
    std::set<std::string> families;
    std::istringstream lines(text);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, m, type)) {
            families.insert(m[1]);
        } else if (std::regex_match(line, m, sample)) {
            const std::string name = m[1];
            const bool declared =
                families.count(name) ||
                families.count(std::regex_replace(name, std::regex("_(sum|count)$"), ""));
            EXPECT_TRUE(declared) << "no TYPE before " << line;
            samples[name + m[2].str()] = std::stod(m[4]);
        } else if (!std::regex_match(line, help)) {
            ADD_FAILURE() << "not Prometheus text: " << line;
            return {};
        }
    }
    return samples;
}

class boardOperator : public testing::TestWithParam<storeKind> {
  protected:
    void SetUp() override {
        if (database.url().empty()) {
            GTEST_SKIP() << database.why();
        }
    }
    testDatabase database{GetParam()};
};

TEST_P(boardOperator, HealthAndMetricsSayHowTheBoardStands) {
    // Every replay finds a mismatch: a refusal by the replay, beside one on arrival.
    boardProcess board(
        {"--database", database.url(), "--replay-program", standInReplay("mismatch")});
    ASSERT_NE(board.port(), 0) << board.log();
    auto client = board.client();
    const reply health = getJson(client, "/api/health");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body.value("store", ""), "reachable") << health.body.dump();
    EXPECT_EQ(health.body.value("checksWaiting", -1), 0);
    EXPECT_EQ(health.body.value("oldestWaitingSeconds", -1.0), 0.0);

    EXPECT_EQ(sendRecording(client, issueGame(client).game, "junk", "Ann").status, 422);
    const issued game = issueGame(client);
    const recording made = honestRecording(game.seed);
    database.backdate(game.game, playedMs);
    EXPECT_EQ(sendRecording(client, game.game, made.bytes, "Bob").status, 202);
    EXPECT_EQ(waitForVerdict(client, game.game).value("state", ""), "refused");

    const auto res = client.Get("/metrics");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/plain; version=0.0.4", 0), 0u);
    const auto samples = parseMetrics(res->body);
    const std::map<std::string, double> expected = {
        {"zuvelo_board_games_issued_total", 2},
        {"zuvelo_board_recordings_taken_total", 1},
        {"zuvelo_board_games_accepted_total", 0},
        {"zuvelo_board_games_refused_total{reason=\"arrival\"}", 1},
        {"zuvelo_board_games_refused_total{reason=\"mismatch\"}", 1},
        {"zuvelo_board_check_retries_total", 0},
        {"zuvelo_board_check_seconds_count", 1},
        {"zuvelo_board_checks_waiting", 0},
        {"zuvelo_board_store_up", 1},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(samples.count(name)) << name << " is missing from\n" << res->body;
        EXPECT_EQ(samples.at(name), value) << name;
    }
    EXPECT_TRUE(samples.count("zuvelo_board_oldest_check_age_seconds"));
}

INSTANTIATE_TEST_SUITE_P(stores, boardOperator,
                         testing::Values(storeKind::sqlite, storeKind::postgresql),
                         [](const auto& info) {
                             return info.param == storeKind::sqlite ? "sqlite" : "postgresql";
                         });

// SQLite keeps its file open, so only a database server can go away under a running board.
class boardStoreAway : public boardOperator {};

// The health as it settles: a connection the board held across the change may answer once
// as before (or fail once, as it finds itself cut off).
reply healthSettled(httplib::Client& client, int status) {
    reply health;
    for (int tries = 0; tries < 3 && health.status != status; ++tries) {
        health = getJson(client, "/api/health");
    }
    return health;
}

TEST_P(boardStoreAway, HealthIs503WhileTheStoreIsAwayAnd200OnceItIsBack) {
    boardProcess board({"--database", database.url()});
    auto client = board.client();
    EXPECT_EQ(getJson(client, "/api/health").status, 200);
    database.setReachable(false);
    const reply away = healthSettled(client, 503);
    EXPECT_EQ(away.status, 503);
    EXPECT_EQ(away.body.value("store", ""), "unreachable") << away.body.dump();
    const auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    EXPECT_EQ(parseMetrics(metrics->body)["zuvelo_board_store_up"], 0);
    database.setReachable(true);
    EXPECT_EQ(healthSettled(client, 200).status, 200);
}

INSTANTIATE_TEST_SUITE_P(stores, boardStoreAway, testing::Values(storeKind::postgresql),
                         [](const auto&) { return "postgresql"; });

}  // namespace
}  // namespace board_tests
