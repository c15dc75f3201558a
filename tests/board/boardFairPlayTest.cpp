// Fair play over each store: a recording is taken only with its game's token, and names belong
// to whoever claimed them first, look-alikes and all; every refusal leaves the game as it was.
#include <gtest/gtest.h>

#include <memory>

#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

// Milliseconds in one second, so lateness and backdating read in seconds: 5 * secondMs is 5000 ms.
constexpr std::int64_t secondMs = 1000;

// Joins times copies of text, e.g. repeated(x, 3) is x three times. Zero or fewer gives an empty
// string. Names built this way are one code point repeated.
std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Each test gets a fresh database of the parameter's store kind and one board over it. SetUp skips
// the whole test when that store has no URL, so no test body runs without a database.
class boardFairPlayTest : public testing::TestWithParam<storeKind> {
  protected:
    void SetUp() override {
        if (database.url().empty()) {
            GTEST_SKIP() << database.why();
        }
        // Name claims are raised to 1000 a minute so the many claims of one test are not turned
        // away. NameClaimsAreLimitedPerAddress restarts without this option to meet the default
        // limit.
        startBoard({"--names-per-minute", "1000"});
    }

    // Appends the database and high game and recording rates to the caller's options, so callers
    // pass only what they test. more is taken by value because it is extended here.
    void startBoard(std::vector<std::string> more) {
        more.insert(more.end(), {"--database", database.url(), "--games-per-minute", "1000",
                                 "--recordings-per-minute", "1000", "--replay-program",
                                 standInReplay("score")});
        // Releases the running board object before its replacement is built, so the fixture never
        // holds two at once.
        board.reset();
        board = std::make_unique<boardProcess>(more);
        // A port of 0 means the board did not come up. This ASSERT returns only from startBoard;
        // from SetUp, the fatal failure keeps the test body from running.
        ASSERT_NE(board->port(), 0) << board->log();
    }

    // A game issued as long ago as its round took to play (and lateMs more); its recording
    // honest for its seed.
    issued playedGame(std::string& bytes, std::int64_t lateMs = 5 * secondMs) {
        // Backdates the issue by the recording's own round length plus lateMs, so the send looks
        // lateMs after the frames could have ended. With the default 5 s, a 40 s round is
        // backdated 45 s.
        auto client = board->client();
        const issued game = issueGame(client);
        bytes = honestRecording(game.seed).bytes;
        // A round length of 0 would leave the backdating below with nothing to place the send
        // against.
        EXPECT_GT(roundMs(bytes), 0);
        database.backdate(game.game, roundMs(bytes) + lateMs);
        return game;
    }

    // Asks a fresh client for the game's public JSON. It gives an empty string when there is no
    // state field, as in an error reply.
    std::string stateOf(std::int64_t game) {
        auto client = board->client();
        return getJson(client, "/api/games/" + std::to_string(game)).body.value("state", "");
    }

    // Runs the board program's release-name command directly on the same database, apart from the
    // running board. It returns the exit code and fills out with the output.
    int releaseName(const std::string& name, std::string& out) {
        return runProgram({boardProgram(), "--database", database.url(), "release-name", name},
                          &out);
    }

    // Built from the test's parameter by the member initialiser, before SetUp runs, so SetUp can
    // check its URL.
    testDatabase database{GetParam()};
    std::unique_ptr<boardProcess> board;
};

// All cases claim in order on one board. A 409 means an earlier case already holds that name, or a
// look-alike of it.
TEST_P(boardFairPlayTest, NamesAreClaimedOnceLookAlikesAndAll) {
    const struct {
        std::string name;
        int status;
    } cases[] = {
        {"Ada L", 201},
        {"Ada L", 409},
        {"\u0410da L", 409},  // a Cyrillic A
        {"Ada L ", 409},
        {"Ada  L", 409},
        {"ada l", 409},
        {"Zo\u00eb", 201},
        {"Zoe\u0308", 409},  // the same, decomposed
        {"Jos\u00e9 M", 201},
        {"\u5c0f\u660e", 201},
        {"\u0410\u0434\u0430", 201},
        {"\u3164", 400},
        {repeated("\u2800", 3), 400},
        {repeated("\u200a", 5), 400},
        {repeated("\ufe0f", 20), 400},
        {"a" + repeated("\u0301", 20), 400},
        {repeated("\u034f", 2), 400},
        {"\u115f\u1160", 400},
        {"", 400},
    };
    auto client = board->client();
    for (const auto& c : cases) {
        const reply answer = claimName(client, c.name);
        EXPECT_EQ(answer.status, c.status) << "\"" << c.name << "\": " << answer.body.dump();
        if (c.status == 201) {
            // Every 201 carries a 64-character key. Every refusal carries an error and never a
            // key.
            EXPECT_EQ(answer.body.value("key", "").size(), 64u) << c.name;
        } else {
            EXPECT_TRUE(answer.body.contains("error")) << c.name;
            EXPECT_FALSE(answer.body.contains("key")) << c.name;
        }
    }
    // The store keeps each key's hash alone.
    const reply again = claimName(client, "Kit");
    const std::string key = again.body.value("key", "");
    ASSERT_FALSE(key.empty());
    // The key returned to the client must not itself appear in key_hash, while the name is stored
    // exactly once.
    EXPECT_EQ(database.number("SELECT COUNT(*) FROM names WHERE key_hash = '" + key + "'"), 0);
    EXPECT_EQ(database.number("SELECT COUNT(*) FROM names WHERE name = 'Kit'"), 1);
}

// Every case sends the same recording for one game in turn. Each refusal before the last must
// leave that game issued, or the next case would test a spent game.
TEST_P(boardFairPlayTest, ARecordingNeedsItsGamesTokenAndRefusalsSpendNothing) {
    std::string bytes;
    const issued game = playedGame(bytes);
    auto client = board->client();
    const issued other = issueGame(client);
    // 401 marks a missing, empty or non-Bearer token. 403 marks a well-formed token that is not
    // this game's, including the right one with a character added.
    const struct {
        const char* what;
        httplib::Headers headers;
        int status;
    } cases[] = {
        {"no token", {}, 401},
        {"another scheme", {{"Authorization", "Basic " + game.token}}, 401},
        {"an empty token", {{"Authorization", "Bearer "}}, 401},
        {"a wrong token", {{"Authorization", "Bearer " + std::string(64, '0')}}, 403},
        {"another game's token", {{"Authorization", "Bearer " + other.token}}, 403},
        {"the token and more", {{"Authorization", "Bearer " + game.token + "0"}}, 403},
        {"the right token", {{"Authorization", "Bearer " + game.token}}, 202},
    };
    for (const auto& c : cases) {
        const reply answer = sendWithHeaders(client, game.game, bytes, "Tok", c.headers);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.dump();
        // Only the final, accepted case moves the game out of issued. The other game, whose token
        // two cases borrow, stays issued throughout.
        EXPECT_EQ(stateOf(game.game) == "issued", c.status != 202) << c.what;
        EXPECT_EQ(stateOf(other.game), "issued") << c.what;
    }
    // The plain token must not be stored in token_hash.
    EXPECT_EQ(database.number("SELECT COUNT(*) FROM games WHERE token_hash = '" + game.token + "'"),
              0);
    EXPECT_EQ(board->log().find(game.token), std::string::npos) << "the token was logged";
}

// A round can be played once on its seed: its recording comes no sooner than its frames take to
// play and within a minute of that, so the issued seed cannot be practised first.
TEST_P(boardFairPlayTest, ARecordingArrivesWithinAMinuteOfItsRoundsEnd) {
    const struct {
        const char* what;
        std::int64_t lateMs;  // after the round's frames could have been played from the issue
        int status;
        const char* reason;
    } cases[] = {
        {"too soon", -10 * secondMs, 422, "sooner than its"},
        {"in time", 5 * secondMs, 202, ""},
        {"a round begun late", 75 * secondMs, 422, "too late"},
        {"a seed issued 14 minutes earlier", 13 * 60 * secondMs, 422, "too late"},
    };
    auto client = board->client();
    // Each case gets its own game. A negative lateMs places the send before the round could have
    // ended. 13 minutes late is refused for lateness as 75 s is.
    for (const auto& c : cases) {
        std::string bytes;
        const issued game = playedGame(bytes, c.lateMs);
        const reply answer = sendUnnamed(client, game.game, bytes);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.dump();
        // An empty reason is found at position 0 of any body, so the in-time case checks only its
        // status.
        EXPECT_NE(answer.body.dump().find(c.reason), std::string::npos)
            << c.what << ": " << answer.body.dump();
    }
}

// A recording sent as its round ends stays off the board until its game is named, with the
// game's token and the name's key; a game never named goes, recording and all.
TEST_P(boardFairPlayTest, AGameIsRankedOnlyOnceNamed) {
    auto client = board->client();
    std::string bytes;
    const issued game = playedGame(bytes);
    const issued other = issueGame(client);
    ASSERT_EQ(sendUnnamed(client, game.game, bytes).status, 202);
    ASSERT_EQ(waitForVerdict(client, game.game).value("state", ""), "accepted");
    // The game is accepted yet absent from top until it is named.
    EXPECT_EQ(getJson(client, "/api/top").body.size(), 0u) << "an unnamed game is ranked";
    ASSERT_EQ(claimName(client, "Lin").status, 201);
    const httplib::Headers token{{"Authorization", "Bearer " + game.token}};
    const struct {
        const char* what;
        const char* name;
        httplib::Headers headers;
        int status;
    } refused[] = {
        {"no token", "Bo", {}, 401},
        {"another game's token", "Bo", {{"Authorization", "Bearer " + other.token}}, 403},
        {"a claimed name without its key", "Lin", token, 403},
        {"a blank name", "ㅤ", token, 400},
        {"an issued game", "Bo", {{"Authorization", "Bearer " + other.token}}, 409},
    };
    for (const auto& c : refused) {
        // The 409 case names the other game, still issued and so not ready to name. Every other
        // case targets the accepted game.
        const std::int64_t id = c.status == 409 ? other.game : game.game;
        const reply answer = nameGame(client, id, c.name, c.headers);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body.dump();
    }
    EXPECT_EQ(getJson(client, "/api/top").body.size(), 0u);
    const reply named = nameGame(client, game.game, "Bo");
    ASSERT_EQ(named.status, 200) << named.body.dump();
    // Naming under a name never claimed claims it on the way and returns its key.
    EXPECT_EQ(named.body.value("nameKey", "").size(), 64u) << "a new name is claimed on the way";
    EXPECT_EQ(nameGame(client, game.game, "Bo").status, 409) << "named twice";
    const json top = getJson(client, "/api/top").body;
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].value("name", ""), "Bo");
    EXPECT_EQ(getJson(client, "/api/games/" + std::to_string(game.game)).body.value("rank", 0), 1);

    const issued unnamed = playedGame(bytes);
    ASSERT_EQ(sendUnnamed(client, unnamed.game, bytes).status, 202);
    ASSERT_EQ(waitForVerdict(client, unnamed.game).value("state", ""), "accepted");
    // Backdated 16 minutes, past the time an accepted game may wait for a name, so naming answers
    // 410.
    database.backdate(unnamed.game, 16 * 60 * secondMs);
    EXPECT_EQ(nameGame(client, unnamed.game, "Bo").status, 410);
    startBoard({});  // the deletion runs as the board starts, then now and then
    auto again = board->client();
    // The unnamed game is gone after the restart, while the named one keeps rank 1.
    EXPECT_EQ(getJson(again, "/api/games/" + std::to_string(unnamed.game)).status, 404);
    EXPECT_EQ(getJson(again, "/api/games/" + std::to_string(game.game)).body.value("rank", 0), 1);
}

// A name never claimed is claimed by the first recording sent under it; from then on, as any
// claimed name, it needs its key, until the keeper releases it.
TEST_P(boardFairPlayTest, AClaimedNameNeedsItsKeyUntilReleased) {
    auto client = board->client();
    std::string bytes;
    const issued first = playedGame(bytes);
    const reply claimed = sendRecording(client, first.game, bytes, "Grace H");
    ASSERT_EQ(claimed.status, 202) << claimed.body.dump();
    // The first recording under a never-claimed name claims it, and the 202 reply carries the key
    // as nameKey.
    const std::string key = claimed.body.value("nameKey", "");
    EXPECT_EQ(key.size(), 64u);

    const issued second = playedGame(bytes);
    const httplib::Headers token{{"Authorization", "Bearer " + second.token}};
    const struct {
        const char* name;
        std::string key;
        int status;
    } cases[] = {
        {"Grace H", "", 403},
        {"Grace H", std::string(64, 'f'), 403},
        {"Grac\u0435 H", "", 403},  // a Cyrillic e
        {"Grace H", key, 202},
    };
    for (const auto& c : cases) {
        httplib::Headers headers = token;
        // The key travels in its own header beside the game's token. Cases with an empty key send
        // only the token.
        if (!c.key.empty()) {
            headers.emplace("Zuvelo-Name-Key", c.key);
        }
        const reply answer = sendWithHeaders(client, second.game, bytes, c.name, headers);
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body.dump();
        // Each refusal leaves the second game issued. No reply carries nameKey, because the name
        // is already claimed and nothing new is claimed.
        EXPECT_EQ(stateOf(second.game) == "issued", c.status != 202) << c.name;
        EXPECT_FALSE(answer.body.contains("nameKey")) << c.name;
    }

    std::string out;
    // release-name matches look-alikes too, so "GRACE H" releases "Grace H" and exits 0. The
    // second call finds no claimed name and exits 1.
    EXPECT_EQ(releaseName("GRACE H", out), 0) << out;
    EXPECT_EQ(releaseName("Grace H", out), 1) << out;
    EXPECT_NE(out.find("no claimed name"), std::string::npos) << out;
    EXPECT_EQ(claimName(client, "Grace H").status, 201);
}

TEST_P(boardFairPlayTest, NameClaimsAreLimitedPerAddress) {
    // Restarts without the raised name rate, so the board's default claim limit applies.
    startBoard({});
    auto client = board->client();
    int limited = 0;
    // Stops at the first 429 and keeps its index. Ten claims pass, so index 10, the eleventh
    // claim, is the first refused.
    for (int i = 0; i < 15 && limited == 0; ++i) {
        const reply answer = claimName(client, "Player " + std::to_string(i));
        limited = answer.status == 429 ? i : 0;
    }
    EXPECT_EQ(limited, 10) << "the eleventh claim within a minute is turned away";
    // The name limit is its own: a game can still be issued to the same address.
    EXPECT_EQ(issueGame(client).game != 0, true) << "other requests are not";
}

// Runs every test once per store, with sqlite or postgresql in the test name.
INSTANTIATE_TEST_SUITE_P(stores, boardFairPlayTest,
                         testing::Values(storeKind::sqlite, storeKind::postgresql),
                         [](const auto& info) {
                             return info.param == storeKind::sqlite ? "sqlite" : "postgresql";
                         });

}  // namespace
}  // namespace board_tests
