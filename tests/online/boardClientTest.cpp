// The board's API as the game reads it, against a board that answers from a script: the right
// requests, every field checked before it is used, and the board's words shown as one clean line.
#include "app/online/boardClient.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// One recorded call. A GET leaves body, content type and headers empty.
struct request {
    std::string method;
    std::string url;
    std::string body;
    std::string contentType;
    http::headerLines headers;
};

// Answers every request with the same response and notes what was asked.
class scriptedBoard : public http::client {
  public:
    // Replays the one stored answer for every call. A test may replace answer between calls to
    // script the next response, as the refusal test does.
    explicit scriptedBoard(http::response answer) : answer(std::move(answer)) {}
    http::response get(const std::string& url) override {
        asked.push_back({"GET", url, "", "", {}});
        return answer;
    }
    http::response post(const std::string& url, std::string_view body,
                        const std::string& contentType, const http::headerLines& headers) override {
        asked.push_back({"POST", url, std::string(body), contentType, headers});
        return answer;
    }
    http::response answer;
    std::vector<request> asked;
};

// The third field is the transport error text: the cases pair status 0 with such a text to stand
// for a request that got no answer.
http::response ok(long status, std::string body) {
    return {status, std::move(body), ""};
}

// A game with only an id and seed 1; the token stays empty unless a test sets it.
issuedGame gameNumbered(const std::string& id) {
    issuedGame game;
    game.id = id;
    game.seed = 1;
    return game;
}

// Seed 0 marks a failing case, since no issued game in the cases has seed 0.
struct issueCase {
    const char* name;
    http::response answer;
    const char* idOrError;  // the game's id when one is issued, else a part of the error
    unsigned seed;
};

class issueGameTest : public ::testing::TestWithParam<issueCase> {};

// The base URL ends in a slash, and the request must still go to /api/games with no doubled slash.
TEST_P(issueGameTest, takesAGameOnlyWithAnIdAndASeedThatFits) {
    const issueCase& c = GetParam();
    scriptedBoard board(c.answer);
    boardClient api(board, "http://127.0.0.1:8080/");
    std::string error;
    const std::optional<issuedGame> game = api.issueGame(error);
    ASSERT_EQ(board.asked.size(), 1u);
    EXPECT_EQ(board.asked[0].method, "POST");
    EXPECT_EQ(board.asked[0].url, "http://127.0.0.1:8080/api/games");
    // The "|| game" sends an unexpected success into the first branch, where its id is compared
    // and reported, rather than failing only on game being present.
    if (c.seed != 0 || game) {
        ASSERT_TRUE(game) << error;
        EXPECT_EQ(game->id, c.idOrError);
        EXPECT_EQ(game->seed, c.seed);
    } else {
        EXPECT_FALSE(game);
        EXPECT_NE(error.find(c.idOrError), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Ids may be a JSON number, kept as its digits, or a non-empty text. The seed must be a JSON
// integer from 0 to 4294967295, the unsigned 32-bit range. A token must be long enough and must
// not hold CR or LF, since it ends up in a header. The board's error text has its newline turned
// into a space, and without any error text the message names the status.
INSTANTIATE_TEST_SUITE_P(
    cases, issueGameTest,
    ::testing::Values(
        issueCase{
            "numberId",
            ok(200,
               R"({"game":17,"seed":4000000000,"expires":"x","token":"0123456789abcdef0123"})"),
            "17", 4000000000u},
        issueCase{"textId",
                  ok(201, R"({"game":"g-9","seed":5,"expires":1,"token":"0123456789abcdef0123"})"),
                  "g-9", 5},
        issueCase{"noAnswer", {0, "", "Couldn't connect to server"}, "Couldn't connect", 0},
        issueCase{"boardSaysWhy", ok(429, R"({"error":"too many games\nfrom you"})"),
                  "too many games from you", 0},
        issueCase{"statusOnly", ok(503, "<html>"), "status 503", 0},
        issueCase{"notJson", ok(200, "game=1"), "no game and seed", 0},
        issueCase{"noSeed", ok(200, R"({"game":1})"), "no game and seed", 0},
        issueCase{"negativeSeed", ok(200, R"({"game":1,"seed":-1})"), "no game and seed", 0},
        issueCase{"seedTooLarge", ok(200, R"({"game":1,"seed":4294967296})"), "no game and seed",
                  0},
        issueCase{"seedAsText", ok(200, R"({"game":1,"seed":"5"})"), "no game and seed", 0},
        issueCase{"emptyId", ok(200, R"({"game":"","seed":5})"), "no game and seed", 0},
        issueCase{"array", ok(200, "[1,2]"), "no game and seed", 0},
        issueCase{"noToken", ok(200, R"({"game":1,"seed":5})"), "no token", 0},
        issueCase{"shortToken", ok(200, R"({"game":1,"seed":5,"token":"abc"})"), "no token", 0},
        issueCase{"tokenBreakingTheHeader",
                  ok(200, R"({"game":1,"seed":5,"token":"0123456789abcdef\r\nX-Evil: 1"})"),
                  "no token", 0}),
    [](const ::testing::TestParamInfo<issueCase>& info) { return info.param.name; });

// The game's window ends at the board's expiry, read only in the form the board writes.
TEST(gameExpiryTest, readsTheExpiryInTheBoardsFormOnly) {
    // Only the UTC form ending in Z gives an expiry. A time with an offset, a word or a bare
    // number gives none.
    const struct {
        const char* expires;
        std::optional<std::time_t> at;
    } cases[] = {
        {R"("2026-12-16T18:00:00Z")", 1797444000},
        {R"("2026-12-16T18:00:00+01:00")", std::nullopt},
        {R"("tomorrow")", std::nullopt},
        {"1797444000", std::nullopt},
    };
    // An expiry that cannot be read is not an error: the game is still issued, just without
    // expires.
    for (const auto& c : cases) {
        scriptedBoard board(
            ok(200, std::string(R"({"game":1,"seed":2,"token":"0123456789abcdef","expires":)") +
                        c.expires + "}"));
        boardClient api(board, "http://b");
        std::string error;
        const std::optional<issuedGame> game = api.issueGame(error);
        ASSERT_TRUE(game) << error;
        ASSERT_EQ(game->expires.has_value(), c.at.has_value()) << c.expires;
        if (c.at) {
            EXPECT_EQ(std::chrono::system_clock::to_time_t(*game->expires), *c.at) << c.expires;
        }
    }
}

// The id goes into the path with / and ? percent-encoded. The name's UTF-8 bytes are
// percent-encoded in the query, with the space as %20 and & as %26. The token and the name key
// travel as headers, and status 202 counts as taken.
TEST(sendRecordingTest, postsTheBytesUnderTheGameWithTheNameEncoded) {
    scriptedBoard board(ok(202, R"({"game":7,"state":"checking"})"));
    boardClient api(board, "http://b");
    // The length argument keeps the embedded NUL and the byte after it, so the test checks that
    // the body is passed byte for byte.
    const std::string bytes("ZREC\0\x01\xFF", 7);
    issuedGame game = gameNumbered("a/b?");
    game.token = "t0k";
    const sendResult result = api.sendRecording(game, "Zoë & co", "k3y", bytes);
    EXPECT_TRUE(result.taken);
    ASSERT_EQ(board.asked.size(), 1u);
    EXPECT_EQ(board.asked[0].url, "http://b/api/games/a%2Fb%3F/recording?name=Zo%C3%AB%20%26%20co");
    EXPECT_EQ(board.asked[0].body, bytes);
    EXPECT_EQ(board.asked[0].contentType, "application/octet-stream");
    EXPECT_EQ(board.asked[0].headers,
              http::headerLines({"Authorization: Bearer t0k", "Zuvelo-Name-Key: k3y"}));
}

// 201 gives the key. 409 gives a refusal with taken set, and 400 a refusal without it. A key
// holding CR LF, a 429 or a transport failure give an error.
TEST(claimNameTest, takesTheKeyOrTellsWhyNot) {
    const struct {
        http::response answer;
        const char* key;
        const char* refusal;  // a part of it
        bool taken;
        const char* error;  // a part of it
    } cases[] = {
        {ok(201, R"({"name":"Ada","key":"0123456789abcdef"})"), "0123456789abcdef", "", false, ""},
        {ok(409, R"({"error":"the name is taken"})"), "", "is taken", true, ""},
        {ok(400, R"({"error":"the name would show blank"})"), "", "blank", false, ""},
        {ok(201, R"({"name":"Ada","key":"k\r\nX: 1"})"), "", "", false, "no key"},
        {ok(429, R"({"error":"too many"})"), "", "", false, "too many"},
        {{0, "", "no network"}, "", "", false, "no network"},
    };
    for (const auto& c : cases) {
        scriptedBoard board(c.answer);
        boardClient api(board, "http://b/");
        const nameClaimResult result = api.claimName("Zoë");
        ASSERT_EQ(board.asked.size(), 1u);
        EXPECT_EQ(board.asked[0].url, "http://b/api/names?name=Zo%C3%AB");
        EXPECT_EQ(result.key, c.key) << c.answer.body;
        EXPECT_EQ(result.taken, c.taken) << c.answer.body;
        // find of an empty string returns 0 and always passes, so the next line pins refusal to be
        // empty exactly when no refusal is expected; the same holds for error below.
        EXPECT_NE(result.refusal.find(c.refusal), std::string::npos) << result.refusal;
        EXPECT_EQ(result.refusal.empty(), *c.refusal == '\0') << c.answer.body;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        EXPECT_EQ(result.error.empty(), *c.error == '\0') << c.answer.body;
    }
}

// A refusal means the board has judged the recording and a resend is pointless; 409 also sets
// sentBefore. An error means it was not delivered or was turned away for now.
TEST(sendRecordingTest, tellsARefusalFromAFailedDelivery) {
    scriptedBoard board(ok(409, R"({"error":"a recording was already sent for this game"})"));
    boardClient api(board, "http://b");
    sendResult result = api.sendRecording(gameNumbered("1"), "ada", "", "x");
    EXPECT_FALSE(result.taken);
    EXPECT_EQ(result.refusal, "a recording was already sent for this game");
    EXPECT_TRUE(result.sentBefore);
    EXPECT_EQ(result.error, "");

    // Turned away for now, not refused: worth sending again.
    board.answer = ok(429, R"({"error":"too many recordings"})");
    result = api.sendRecording(gameNumbered("1"), "ada", "", "x");
    EXPECT_EQ(result.refusal, "");
    EXPECT_EQ(result.error, "too many recordings");

    board.answer = ok(422, R"({"error":"the recording names no game version"})");
    result = api.sendRecording(gameNumbered("1"), "ada", "", "x");
    EXPECT_EQ(result.refusal, "the recording names no game version");
    EXPECT_FALSE(result.sentBefore);

    // An empty body gives no board words, so the error falls back to naming the status.
    board.answer = ok(500, "");
    result = api.sendRecording(gameNumbered("1"), "ada", "", "x");
    EXPECT_EQ(result.refusal, "");
    EXPECT_EQ(result.error, "the board answered with status 500");

    // With status 0 the error is the transport's own text.
    board.answer = {0, "", "Timeout was reached"};
    result = api.sendRecording(gameNumbered("1"), "ada", "", "x");
    EXPECT_FALSE(result.taken);
    EXPECT_EQ(result.error, "Timeout was reached");
}

struct verdictCase {
    const char* name;
    http::response answer;
    bool known;
    boardVerdict::state is;
    long long score;
    long long rank;
    const char* reasonOrError;
};

class verdictTest : public ::testing::TestWithParam<verdictCase> {};

// The verdict is a GET on the game's own path, built from its id.
TEST_P(verdictTest, readsTheStateAndOnlyWhatGoesWithIt) {
    const verdictCase& c = GetParam();
    scriptedBoard board(c.answer);
    boardClient api(board, "http://b");
    std::string error;
    const std::optional<boardVerdict> v = api.verdict(gameNumbered("12"), error);
    ASSERT_EQ(board.asked.size(), 1u);
    EXPECT_EQ(board.asked[0].method, "GET");
    EXPECT_EQ(board.asked[0].url, "http://b/api/games/12");
    ASSERT_EQ(v.has_value(), c.known) << error;
    if (c.known) {
        EXPECT_EQ(v->is, c.is);
        EXPECT_EQ(v->score, c.score);
        EXPECT_EQ(v->rank, c.rank);
        EXPECT_EQ(v->reason, c.reasonOrError);
    } else {
        EXPECT_NE(error.find(c.reasonOrError), std::string::npos) << error;
    }
}

using st = boardVerdict::state;

// accepted needs both score and rank: without rank there is no verdict and the error says "no
// state", as for an unknown state. A refused verdict without a reason gets "no reason given". In
// the reason, ESC, the newline and U+0085 each become a single space, while the printable "[2J"
// stays. A 404 carries the board's error text.
INSTANTIATE_TEST_SUITE_P(
    cases, verdictTest,
    ::testing::Values(
        verdictCase{"checking", ok(200, R"({"state":"checking"})"), true, st::checking, 0, 0, ""},
        verdictCase{"accepted", ok(200, R"({"state":"accepted","score":37,"rank":2})"), true,
                    st::accepted, 37, 2, ""},
        verdictCase{"refused", ok(200, R"({"state":"refused","reason":"seed differs"})"), true,
                    st::refused, 0, 0, "seed differs"},
        // A hostile board must not reach the player's terminal with escape sequences.
        verdictCase{"refusedWithControls",
                    ok(200, R"({"state":"refused","reason":"a\u001b[2J\nb\u0085c"})"), true,
                    st::refused, 0, 0, "a [2J b c"},
        verdictCase{"refusedWithoutReason", ok(200, R"({"state":"refused"})"), true, st::refused, 0,
                    0, "no reason given"},
        verdictCase{"acceptedWithoutRank", ok(200, R"({"state":"accepted","score":3})"), false,
                    st::checking, 0, 0, "no state"},
        verdictCase{"unknownState", ok(200, R"({"state":"lost"})"), false, st::checking, 0, 0,
                    "no state"},
        verdictCase{"notFound", ok(404, R"({"error":"no such game"})"), false, st::checking, 0, 0,
                    "no such game"}),
    [](const ::testing::TestParamInfo<verdictCase>& info) { return info.param.name; });

// Multi-byte UTF-8 such as é passes unchanged. A 1000-character input is cut to 200 bytes. CR, tab
// and DEL each become one space.
TEST(oneLineTest, keepsPrintableTextAndBoundsItsLength) {
    EXPECT_EQ(oneLine("score 5, \xC3\xA9t\xC3\xA9"), "score 5, \xC3\xA9t\xC3\xA9");
    EXPECT_EQ(oneLine(std::string(1000, 'x')).size(), 200u);
    EXPECT_EQ(oneLine("\r\t\x7F"), "   ");
}

}  // namespace
