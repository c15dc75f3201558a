// Honest games are never lost to the board's own faults: a replay child killed from outside, a
// replay program missing for a while, a board killed three times in the middle of a check. The
// game waits as "checking", is tried again, and is accepted once a board can check it; no child
// outlives its board and no recording is left in the temporary folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t playedMs = botRoundIssuedMs;
const std::string failedMark = "the board failed it";

// Waits up to 30 s for done to hold; whether it did.
bool waitUntil(const std::function<bool()>& done) {
    for (int wait = 0; wait < 300; ++wait) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

class boardCheckFaults : public testing::Test {
  protected:
    void SetUp() override { fs::create_directory(temporary); }

    // A board checking with program, its temporary folder one the test watches.
    std::unique_ptr<boardProcess> startBoard(const std::string& program) {
        auto board = std::make_unique<boardProcess>(
            std::vector<std::string>{"--database", database.url(), "--replay-program", program,
                                     "--check-seconds", "5"},
            std::map<std::string, std::string>{{"TMPDIR", temporary}});
        EXPECT_NE(board->port(), 0) << board->log();
        return board;
    }

    struct sent {
        std::int64_t game = 0;
        int score = 0;
    };
    sent sendHonestGame(httplib::Client& client) {
        const issued game = issueGame(client);
        const recording made = honestRecording(game.seed);
        database.backdate(game.game, playedMs);
        EXPECT_EQ(sendRecording(client, game.game, made.bytes, "Ann").status, 202);
        return {game.game, made.score};
    }

    // The stand-in that marked its start most recently, once there are count of them.
    pid_t startedChild(std::size_t count) {
        EXPECT_TRUE(waitUntil([&] { return standIns.started().size() >= count; }));
        const auto pids = standIns.started();
        return pids.size() >= count ? pids.back() : -1;
    }

    bool checking(std::int64_t game) {
        return database.number("SELECT COUNT(*) FROM games WHERE state = 'checking' AND id = " +
                               std::to_string(game)) == 1;
    }

    void expectNothingLeft() {
        EXPECT_TRUE(fs::is_empty(temporary)) << "a recording outlived its check";
        EXPECT_EQ(database.queuedChecks(), 0);
    }

    testDatabase database{storeKind::sqlite};
    standInFolder standIns;
    const std::string temporary = standIns.path() + "/tmp";
};

TEST_F(boardCheckFaults, AGameTheBoardFailedIsCheckedAgainAndAccepted) {
    const std::string real = standIns.path() + "/real-replay";
    const struct {
        const char* label;
        std::string program;
        std::function<void()> breakIt;  // before the recording is sent
        std::function<void()> whileChecking;
        std::function<void()> mendIt;  // once the board said it failed
    } cases[] = {
        {"its replay child killed from outside", standIns.replay("held-once"), [] {},
         [&] {
             // No child seen (-1) must not become kill(-1), which as root ends every process.
             if (const pid_t child = startedChild(1); child > 0) {
                 kill(child, SIGKILL);
             }
         },
         [] {}},
        {"its replay program missing at first", real, [&] { fs::rename(real, real + ".away"); },
         [] {}, [&] { fs::rename(real + ".away", real); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto board = startBoard(c.program);
        auto client = board->client();
        c.breakIt();
        const sent game = sendHonestGame(client);
        c.whileChecking();
        ASSERT_TRUE(waitUntil([&] { return board->log().find(failedMark) != std::string::npos; }))
            << board->log();
        EXPECT_EQ(
            getJson(client, "/api/games/" + std::to_string(game.game)).body.value("state", ""),
            "checking");
        c.mendIt();
        const json verdict = waitForVerdict(client, game.game);
        EXPECT_EQ(verdict.value("state", ""), "accepted") << verdict.dump() << board->log();
        EXPECT_EQ(verdict.value("score", -1), game.score);
        expectNothingLeft();
    }
}

TEST_F(boardCheckFaults, AGameWhoseBoardIsKilledThreeTimesIsAcceptedOnceABoardIsUp) {
    sent game;
    for (std::size_t kills = 1; kills <= 3; ++kills) {
        auto board = startBoard(standIns.replay("held"));
        if (kills == 1) {
            auto client = board->client();
            game = sendHonestGame(client);
        }
        const pid_t child = startedChild(kills);
        board->kill(SIGKILL);
        EXPECT_TRUE(waitUntil([&] { return processEnded(child); }))
            << "the child outlived its board";
        EXPECT_TRUE(checking(game.game));
        database.execute("UPDATE checks SET lease_until_ms = 0");  // as if its lease ran out
    }
    const auto board = startBoard(replayProgram());
    auto client = board->client();
    const json verdict = waitForVerdict(client, game.game);
    EXPECT_EQ(verdict.value("state", ""), "accepted") << verdict.dump() << board->log();
    EXPECT_EQ(verdict.value("score", -1), game.score);
    expectNothingLeft();
}

}  // namespace
}  // namespace board_tests
