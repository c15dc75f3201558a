// The board against abuse and as an operator meets it: rate limits per address, bodies refused
// before they are read, slow clients dropped, bad names, and the command line.
#include <gtest/gtest.h>

#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

// Each test starts its own board over this SQLite database, with only the options it tests.
class boardGuardTest : public testing::Test {
  protected:
    testDatabase database{storeKind::sqlite};
};

TEST_F(boardGuardTest, GamesPastTheRateOfAnAddressAreRefusedWith429) {
    boardProcess board({"--database", database.url(), "--games-per-minute", "3"});
    auto client = board.client();
    // With 3 games a minute, the fourth POST from the same address within the minute is refused.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(issueGame(client).game, 0) << "game " << i;
    }
    const auto res = client.Post("/api/games", "", "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 429);
    EXPECT_NE(json::parse(res->body).at("error").get<std::string>().find("too many games"),
              std::string::npos);
    // Without --trust-proxy, X-Forwarded-For is the client's own say, and changes nothing.
    const auto spoofed = client.Post("/api/games", {{"X-Forwarded-For", "10.1.2.3"}}, "",
                                     "application/octet-stream");
    ASSERT_TRUE(spoofed);
    EXPECT_EQ(spoofed->status, 429);
}

TEST_F(boardGuardTest, BehindATrustedProxyEachForwardedAddressHasItsOwnRate) {
    boardProcess board({"--database", database.url(), "--games-per-minute", "2", "--trust-proxy"});
    auto client = board.client();
    // Returns 0 when no reply came, so a dropped connection fails every expectation below.
    auto post = [&](const std::string& forwarded) {
        const auto res = client.Post("/api/games", {{"X-Forwarded-For", forwarded}}, "",
                                     "application/octet-stream");
        return res ? res->status : 0;
    };
    // The proxy appends the address it saw: what the client put before it is not trusted.
    EXPECT_EQ(post("10.0.0.1"), 200);
    EXPECT_EQ(post("1.1.1.1, 10.0.0.1"), 200);
    EXPECT_EQ(post("2.2.2.2, 10.0.0.1"), 429);
    EXPECT_EQ(post("10.0.0.2"), 200);
    // The log line is written once the answer is sent.
    for (int wait = 0; wait < 50 && board.log().find("10.0.0.2 POST") == std::string::npos;
         ++wait) {
        // Polls up to 50 times at 20 ms, about a second, for the access log line.
        usleep(20000);
    }
    EXPECT_NE(board.log().find("10.0.0.2 POST /api/games 200"), std::string::npos);
}

TEST_F(boardGuardTest, RecordingsPastTheRateOfAnAddressAreRefusedWith429) {
    boardProcess board({"--database", database.url(), "--recordings-per-minute", "2"});
    auto client = board.client();
    for (int i = 0; i < 2; ++i) {
        // Junk bytes fail the check with 422 yet count toward the rate of 2, so the third
        // recording gets 429.
        EXPECT_EQ(sendRecording(client, issueGame(client).game, "junk", "Ann").status, 422);
    }
    const reply third = sendRecording(client, issueGame(client).game, "junk", "Ann");
    EXPECT_EQ(third.status, 429);
    EXPECT_NE(third.body.value("error", "").find("too many recordings"), std::string::npos);
}

TEST_F(boardGuardTest, ABodyDeclaredTooLargeIsRefusedBeforeItIsRead) {
    boardProcess board({"--database", database.url()});
    auto client = board.client();
    const issued game = issueGame(client);
    rawConnection raw(board.port());
    ASSERT_TRUE(raw.connected);
    // A gigabyte announced and never sent: the answer comes at once, not after the body.
    raw.send("POST /api/games/" + std::to_string(game.game) +
             "/recording?name=Ann HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000000\r\n\r\n");
    const std::string answer = raw.readAll("}");
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 413");
    // The exact error body is checked. The game stays issued because no body was taken.
    EXPECT_NE(answer.find(R"({"error":"the body is larger than 256 KB"})"), std::string::npos);
    EXPECT_EQ(getJson(client, "/api/games/" + std::to_string(game.game)).body.value("state", ""),
              "issued");
}

TEST_F(boardGuardTest, ASlowClientIsDroppedAndTheBoardGoesOn) {
    boardProcess board({"--database", database.url()});
    rawConnection slow(board.port());
    ASSERT_TRUE(slow.connected);
    // The headers are never finished. The board must end this connection without a 200, and a new
    // client must still get a game.
    slow.send("POST /api/games HTTP/1.1\r\nHost: x\r\n");  // and never another byte
    EXPECT_EQ(slow.readAll().find("200"), std::string::npos);
    auto client = board.client();
    EXPECT_NE(issueGame(client).game, 0);
}

TEST_F(boardGuardTest, BadNamesAreRefusedAndLeaveTheGameWaiting) {
    boardProcess board({"--database", database.url()});
    auto client = board.client();
    const issued game = issueGame(client);
    const struct {
        const char* label;
        std::string name;
        const char* reason;
    } cases[] = {
        {"empty", "", "empty"},
        {"blank", "   ", "empty"},
        {"21 characters", std::string(21, 'a'), "longer than 20"},
        {"a control", "Ann\x01", "control"},
        {"a newline", "Ann\nBob", "control"},
        {"right-to-left override", "Ann\u202Eboj", "format"},
        {"zero-width space", "An\u200Bn", "format"},
        {"private use", "Ann\uE000", "private-use"},
        {"not UTF-8", "Ann\xff", "UTF-8"},
        {"an overlong slash", "\xC0\xAF", "UTF-8"},
    };
    for (const auto& c : cases) {
        // The same game takes every bad name in turn. Each is refused with 400, and the reason's
        // words name the rule broken.
        const reply r = sendRecording(client, game.game, "junk", c.name);
        EXPECT_EQ(r.status, 400) << c.label;
        EXPECT_NE(r.body.value("error", "").find(c.reason), std::string::npos)
            << c.label << ": " << r.body.dump();
    }
    // No name is no fault (a round goes unnamed as it ends), but no token spends nothing.
    const auto missing =
        client.Post(("/api/games/" + std::to_string(game.game) + "/recording").c_str(), "junk",
                    "application/octet-stream");
    ASSERT_TRUE(missing);
    // Without a token the recording is refused before anything is spent, so the game is still
    // issued.
    EXPECT_EQ(missing->status, 401);
    EXPECT_EQ(getJson(client, "/api/games/" + std::to_string(game.game)).body.value("state", ""),
              "issued");
}

TEST_F(boardGuardTest, UnknownGamesPathsAndLimitsGetJsonErrors) {
    boardProcess board({"--database", database.url()});
    auto client = board.client();
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/api/games/12345", 404},
        {"/api/games/12345/recording", 404},
        {"/api/games/x", 404},
        {"/nothing", 404},
        {"/api/top?limit=x", 400},
        {"/api/top?limit=-1", 400},
        {"/api/top?limit=100000000", 400},
        {"/api/top", 200},
    };
    for (const auto& c : cases) {
        const reply r = getJson(client, c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        // Every error comes back as a JSON object with an error field. The one 200 case returns
        // the top list as a JSON array.
        EXPECT_TRUE(c.status == 200 ? r.body.is_array() : r.body.contains("error")) << c.path;
    }
    // No game 999 was issued, so even a junk recording gets 404 rather than a check.
    EXPECT_EQ(sendRecording(client, 999, "junk", "Ann").status, 404);
}

TEST(boardCommandLine, HelpVersionAndMistakesBehaveAsTheGamesDo) {
    std::string out;
    EXPECT_EQ(runProgram({boardProgram(), "--help"}, &out), 0);
    // --help must list each of these options.
    for (const char* option : {"--listen", "--database", "--workers", "--trust-proxy",
                               "--connections-per-address", "--request-seconds"}) {
        EXPECT_NE(out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(runProgram({boardProgram(), "--version"}, &out), 0);
    // --version prints the program name first.
    EXPECT_EQ(out.substr(0, 13), "zuvelo-board ");
    const struct {
        std::vector<std::string> args;
        const char* error;
    } mistakes[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--workers", "0"}, "--workers needs a value"},
        {{"--connections-per-address", "0"}, "--connections-per-address needs a value"},
        {{"--workers"}, "--workers needs a value"},
        {{"--trust-proxy=yes"}, "takes no value"},
        {{"--accept-version", "1.0 beta"}, "--accept-version needs a value"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"remove"}, "unknown command 'remove'"},
    };
    for (const auto& m : mistakes) {
        std::vector<std::string> args = m.args;
        args.insert(args.begin(), boardProgram());
        // Each mistake exits with 2, names itself and prints the usage. A bad database URL below
        // fails later, at start, with exit 1 instead.
        EXPECT_EQ(runProgram(args, &out), 2) << m.error;
        EXPECT_NE(out.find(m.error), std::string::npos) << out;
        EXPECT_NE(out.find("Usage: zuvelo-board"), std::string::npos);
    }
    EXPECT_EQ(runProgram({boardProgram(), "--database", "mysql://x"}, &out), 1);
    // The message names the two accepted URL forms.
    EXPECT_NE(out.find("sqlite:PATH or postgresql://"), std::string::npos) << out;
}

}  // namespace
}  // namespace board_tests
