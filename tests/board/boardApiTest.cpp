// The board's API over each store: honest games accepted with their score and rank, and every
// forgery refused with its reason, a game's one chance spent by it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/journal/journalFormat.h"
#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

constexpr std::int64_t playedMs = botRoundIssuedMs;
constexpr std::int64_t expiredMs = 16 * 60 * 1000;

std::string gamePath(std::int64_t game) {
    return "/api/games/" + std::to_string(game);
}

// The recording with one mouse move early in the game made a pixel longer, and its checksum
// mended: well formed, of the right seed, but not what its game's inputs make.
std::string editedAnswer(std::string bytes) {
    journal::recordingReader reader(bytes);
    journal::recordingFacts facts;
    std::string error;
    if (!reader.check(facts, error)) {
        return bytes;
    }
    std::vector<std::size_t> moves;
    journal::answer a;
    for (std::size_t at = reader.offset(); reader.next(a); at = reader.offset()) {
        const auto head = static_cast<std::uint8_t>(bytes[at]);
        const auto delta = static_cast<std::uint8_t>(bytes[at + 1]);
        if (a.kind == journal::answerKind::mousePos && (head & 1) != 0 && delta >= 2 &&
            delta < 0x7E) {
            moves.push_back(at + 1);
        }
    }
    if (moves.empty()) {
        return bytes;
    }
    bytes[moves[moves.size() / 3]] += 2;  // zigzag: the same direction, one pixel further
    const std::size_t sum = bytes.size() - 4;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(sum)));
    for (int i = 0; i < 4; ++i) {
        bytes[sum + i] = static_cast<char>(crc >> (8 * i));
    }
    return bytes;
}

class boardApiTest : public testing::TestWithParam<storeKind> {
  protected:
    void SetUp() override {
        if (database.url().empty()) {
            GTEST_SKIP() << database.why();
        }
        startBoard();
    }

    void startBoard() {
        board.reset();
        board = std::make_unique<boardProcess>(
            std::vector<std::string>{"--database", database.url(), "--games-per-minute", "1000",
                                     "--recordings-per-minute", "1000"});
        ASSERT_NE(board->port(), 0) << board->log();
    }

    struct played {
        issued game;
        recording made;
    };

    // A game issued, played honestly by the headless kit, and as old as if played live.
    played playHonestly() {
        auto client = board->client();
        played p{issueGame(client), {}};
        p.made = honestRecording(p.game.seed);
        EXPECT_FALSE(p.made.bytes.empty()) << "no recording was made for seed " << p.game.seed;
        database.backdate(p.game.game, playedMs);
        return p;
    }

    // The game's status once the board's deletion ran (404), or after 5 s.
    int statusOnceDeleted(httplib::Client& client, std::int64_t game) {
        int status = 0;
        for (int tries = 0; tries < 100 && status != 404; ++tries) {
            status = getJson(client, gamePath(game)).status;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return status;
    }

    testDatabase database{GetParam()};
    std::unique_ptr<boardProcess> board;
};

TEST_P(boardApiTest, HonestGamesAreAcceptedWithTheirScoreAndRank) {
    auto client = board->client();
    const std::vector<std::string> names = {"Ann", "Zo\u00eb \U0001F3AF", "  the  third  "};
    // As the board shows them: plain spaces around and doubled tidied away.
    const std::vector<std::string> shown = {"Ann", "Zo\u00eb \U0001F3AF", "the third"};
    std::vector<played> games;
    for (const std::string& name : names) {
        games.push_back(playHonestly());
        const reply r =
            sendRecording(client, games.back().game.game, games.back().made.bytes, name);
        EXPECT_EQ(r.status, 202) << r.body.dump();
        EXPECT_EQ(r.body.value("state", ""), "checking");
    }
    // Best first; ties by the earlier game, which is the earlier issued.
    std::vector<std::size_t> order = {0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return games[a].made.score > games[b].made.score;
    });
    for (std::size_t place = 0; place < order.size(); ++place) {
        const played& p = games[order[place]];
        const json verdict = waitForVerdict(client, p.game.game);
        EXPECT_EQ(verdict.value("state", ""), "accepted") << verdict.dump() << board->log();
        EXPECT_EQ(verdict.value("score", -1), p.made.score);
        EXPECT_EQ(verdict.value("rank", 0), static_cast<int>(place) + 1);
        EXPECT_EQ(verdict.value("name", ""), shown[order[place]]);
    }
    const reply top = getJson(client, "/api/top?limit=100");
    ASSERT_EQ(top.body.size(), games.size()) << top.body.dump();
    for (std::size_t place = 0; place < order.size(); ++place) {
        const json& entry = top.body[place];
        const played& p = games[order[place]];
        EXPECT_EQ(entry.value("rank", 0), static_cast<int>(place) + 1);
        EXPECT_EQ(entry.value("game", std::int64_t{0}), p.game.game);
        EXPECT_EQ(entry.value("score", -1), p.made.score);
        EXPECT_EQ(entry.value("name", ""), shown[order[place]]);
        EXPECT_EQ(entry.value("when", "").size(), 20u) << entry.dump();
    }
    EXPECT_EQ(getJson(client, "/api/top?limit=1").body.size(), 1u);
    // Anyone can watch an accepted game: the very bytes that were sent.
    const auto watched = client.Get((gamePath(games[0].game.game) + "/recording").c_str());
    ASSERT_TRUE(watched);
    EXPECT_EQ(watched->status, 200);
    EXPECT_EQ(watched->body, games[0].made.bytes);
    EXPECT_EQ(database.queuedChecks(), 0);
}

// Asking for games costs nothing, so those never sent are deleted once they have said "expired"
// for a day; every game that was sent stays, however old.
TEST_P(boardApiTest, GamesNeverSentAreDeletedADayAfterTheyExpire) {
    constexpr std::int64_t dayMs = 24 * 60 * 60 * 1000;
    auto client = board->client();
    const issued fresh = issueGame(client);
    const issued expired = issueGame(client);
    const issued forgotten = issueGame(client);
    played sent = playHonestly();
    ASSERT_EQ(sendRecording(client, sent.game.game, sent.made.bytes, "Ann").status, 202);
    ASSERT_EQ(waitForVerdict(client, sent.game.game).value("state", ""), "accepted");
    database.backdate(expired.game, expiredMs);
    database.backdate(forgotten.game, expiredMs + dayMs);
    database.backdate(sent.game.game, expiredMs + dayMs);
    startBoard();  // the deletion runs as the board starts, then now and then
    auto again = board->client();
    EXPECT_EQ(statusOnceDeleted(again, forgotten.game), 404) << board->log();
    EXPECT_NE(board->log().find("games issued but never sent, deleted: 1"), std::string::npos)
        << board->log();
    EXPECT_EQ(getJson(again, gamePath(fresh.game)).body.value("state", ""), "issued");
    const json late = getJson(again, gamePath(expired.game)).body;
    EXPECT_EQ(late.value("state", ""), "refused") << late.dump();
    EXPECT_NE(late.value("reason", "").find("expired"), std::string::npos) << late.dump();
    EXPECT_EQ(getJson(again, gamePath(sent.game.game)).body.value("state", ""), "accepted");
    EXPECT_EQ(getJson(again, "/api/top?limit=100").body.size(), 1u);
}

// One attempt at the board: the game it is sent for, what is sent, and as whom.
struct attempt {
    std::int64_t game = 0;
    std::string body;
    std::string name = "Mallory";
    bool spendsTheGame = true;  // false: refused before the game's one chance is used
};

// A refused game's verdict answers for 30 days, then the game is deleted.
TEST_P(boardApiTest, RefusedGamesAreDeletedThirtyDaysAfterTheirVerdict) {
    constexpr std::int64_t dayMs = 24 * 60 * 60 * 1000;
    auto client = board->client();
    const issued recent = issueGame(client);
    const issued old = issueGame(client);
    for (const issued& game : {recent, old}) {
        ASSERT_EQ(sendRecording(client, game.game, "junk", "Ann").status, 422);
    }
    auto settledAgo = [&](const issued& game, std::int64_t ms) {
        database.execute("UPDATE games SET settled_ms = settled_ms - " + std::to_string(ms) +
                         " WHERE id = " + std::to_string(game.game));
    };
    settledAgo(recent, 29 * dayMs);
    settledAgo(old, 31 * dayMs);
    startBoard();  // the deletion runs as the board starts, then now and then
    auto again = board->client();
    EXPECT_EQ(statusOnceDeleted(again, old.game), 404) << board->log();
    EXPECT_EQ(getJson(again, gamePath(recent.game)).body.value("state", ""), "refused");
    EXPECT_NE(board->log().find("games refused over 30 days ago, deleted: 1"), std::string::npos)
        << board->log();
}

class boardForgeryTest : public boardApiTest {
  public:
    using boardApiTest::database;
    using boardApiTest::playHonestly;
};

struct forgery {
    const char* label;
    std::function<attempt(boardForgeryTest&, httplib::Client&)> make;
    int status;          // the answer to the recording
    const char* reason;  // in that answer's error, or in the game's refusal after its check
};

const forgery forgeries[] = {
    {"another seed",
     [](boardForgeryTest& t, httplib::Client& c) {
         const issued g = issueGame(c);
         t.database.backdate(g.game, playedMs);
         return attempt{g.game, honestRecording(g.seed + 1).bytes};
     },
     422, "another seed"},
    {"a recording sent twice",
     [](boardForgeryTest& t, httplib::Client& c) {
         const auto p = t.playHonestly();
         EXPECT_EQ(sendRecording(c, p.game.game, p.made.bytes, "Ann").status, 202);
         return attempt{p.game.game, p.made.bytes};
     },
     409, "already"},
    {"a recording sent for another game",
     [](boardForgeryTest& t, httplib::Client& c) {
         const auto p = t.playHonestly();
         const issued other = issueGame(c);
         t.database.backdate(other.game, playedMs);
         return attempt{other.game, p.made.bytes};
     },
     422, "another seed"},
    {"an expired game",
     [](boardForgeryTest& t, httplib::Client&) {
         auto p = t.playHonestly();
         t.database.backdate(p.game.game, expiredMs - playedMs);
         return attempt{p.game.game, p.made.bytes};
     },
     410, "expired"},
    {"a game sent faster than it can be played",
     [](boardForgeryTest& t, httplib::Client&) {
         auto p = t.playHonestly();
         t.database.backdate(p.game.game, -playedMs + 2000);
         return attempt{p.game.game, p.made.bytes};
     },
     422, "sooner than its"},
    {"an edited answer",
     [](boardForgeryTest& t, httplib::Client&) {
         auto p = t.playHonestly();
         return attempt{p.game.game, editedAnswer(p.made.bytes)};
     },
     202, "does not match"},
    {"a truncated file",
     [](boardForgeryTest& t, httplib::Client&) {
         auto p = t.playHonestly();
         return attempt{p.game.game, p.made.bytes.substr(0, p.made.bytes.size() / 2)};
     },
     422, "not a whole recording"},
    {"a file of another version",
     [](boardForgeryTest& t, httplib::Client&) {
         auto p = t.playHonestly();
         p.made.bytes[8] = 4;
         return attempt{p.game.game, p.made.bytes};
     },
     422, "version 4"},
    {"an oversized body",
     [](boardForgeryTest& t, httplib::Client&) {
         auto p = t.playHonestly();
         return attempt{p.game.game, p.made.bytes + std::string(256 * 1024, 'x'), "Mallory", false};
     },
     413, "larger than 256 KB"},
    {"a bad name",
     [](boardForgeryTest& t, httplib::Client&) {
         auto p = t.playHonestly();
         return attempt{p.game.game, p.made.bytes, "Mal\u202Elory", false};
     },
     400, "format"},
};

TEST_P(boardForgeryTest, ForgeriesAreRefusedWithTheirReason) {
    auto client = board->client();
    for (const forgery& f : forgeries) {
        SCOPED_TRACE(f.label);
        const attempt a = f.make(*this, client);
        const reply r = sendRecording(client, a.game, a.body, a.name);
        EXPECT_EQ(r.status, f.status) << r.body.dump();
        const json verdict = waitForVerdict(client, a.game);
        const std::string said =
            r.status == 202 ? verdict.value("reason", "") : r.body.value("error", "");
        EXPECT_NE(said.find(f.reason), std::string::npos) << said << "\n" << verdict.dump();
        if (f.status != 409) {
            EXPECT_EQ(verdict.value("state", ""), a.spendsTheGame ? "refused" : "issued")
                << verdict.dump();
        }
    }
    // Nothing forged reached the board: only the honest first sending of the twice-sent game.
    EXPECT_EQ(getJson(client, "/api/top?limit=100").body.size(), 1u);
    // The refused games keep their verdicts, not their recordings, on arrival or after a replay.
    EXPECT_GT(database.number("SELECT COUNT(*) FROM games WHERE state = 'refused'"), 1);
    EXPECT_EQ(database.number(
                  "SELECT COUNT(*) FROM games WHERE state = 'refused' AND recording IS NOT NULL"),
              0);
}

INSTANTIATE_TEST_SUITE_P(stores, boardApiTest,
                         testing::Values(storeKind::sqlite, storeKind::postgresql),
                         [](const auto& info) {
                             return info.param == storeKind::sqlite ? "sqlite" : "postgresql";
                         });
INSTANTIATE_TEST_SUITE_P(stores, boardForgeryTest,
                         testing::Values(storeKind::sqlite, storeKind::postgresql),
                         [](const auto& info) {
                             return info.param == storeKind::sqlite ? "sqlite" : "postgresql";
                         });

}  // namespace
}  // namespace board_tests
