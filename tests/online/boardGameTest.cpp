// The desktop's board game through the real HTTP client, against a stand-in board on 127.0.0.1
// that fails as boards do (503, a connection dropped mid-answer) before it accepts: the
// recording stays in the player's data folder until a verdict comes, and when none can come the
// game says where it is. A plain http:// board on another machine is warned of before anything
// is sent.
#include "app/online/boardGame.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/online/boardAddress.h"
#include "app/online/nameKeys.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class sendAnswer { unavailable, dropped, accepted };

std::string isoIn(std::chrono::seconds from) {
    const std::time_t at = std::time(nullptr) + from.count();
    std::tm parts{};
    gmtime_r(&at, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// A board of a few lines: one game, whose recording is answered as the script says (the last
// answer repeated), and which is accepted once taken. Each send notes whether the recording was
// still on disk as it came.
class standInBoard {
  public:
    standInBoard(std::deque<sendAnswer> script, std::chrono::seconds lifetime)
        : script(std::move(script)), lifetime(lifetime) {
        server.Post("/api/games", [this](const httplib::Request&, httplib::Response& res) {
            ++issues;
            if (!givesGames) {
                res.status = 503;
                res.set_content(R"({"error":"the board is restarting"})", "application/json");
                return;
            }
            res.set_content(R"({"game":"7","seed":42,"token":"t0k3n-of-game-seven","expires":")" +
                                isoIn(this->lifetime) + R"("})",
                            "application/json");
        });
        server.Post("/api/names", [this](const httplib::Request& req, httplib::Response& res) {
            ++claims;
            res.status = 201;
            res.set_content(
                R"({"name":")" + req.get_param_value("name") + R"(","key":"k3y-of-the-name-0000"})",
                "application/json");
        });
        server.Post("/api/games/7/recording",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        takeRecording(req, res);
                    });
        server.Get("/api/games/7", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"state":"accepted","score":5,"rank":1})", "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        serving = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) {
            std::this_thread::yield();
        }
    }
    ~standInBoard() {
        server.stop();
        serving.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }

    std::string keptAt;  // where the game keeps the recording, set once the game has started
    std::atomic<bool> givesGames{true};
    std::atomic<int> issues{0};
    std::atomic<int> sends{0};
    std::atomic<int> sendsWithTheFileKept{0};
    std::string lastBody;
    std::atomic<int> claims{0};
    std::string lastAuthorization;
    std::string lastNameKey;

  private:
    void takeRecording(const httplib::Request& req, httplib::Response& res) {
        ++sends;
        sendsWithTheFileKept += fs::exists(keptAt) ? 1 : 0;
        const std::lock_guard<std::mutex> held(lock);
        lastBody = req.body;
        lastAuthorization = req.get_header_value("Authorization");
        lastNameKey = req.get_header_value("Zuvelo-Name-Key");
        const sendAnswer now = script.front();
        if (script.size() > 1) {
            script.pop_front();
        }
        if (now == sendAnswer::accepted) {
            res.status = 202;
            // A key the board never gave: as if the name was free again, claimed on the way.
            res.set_content(
                lastNameKey == "k3y-of-the-name-0000"
                    ? R"({"game":"7","state":"checking"})"
                    : R"({"game":"7","state":"checking","nameKey":"fr3sh-key-0000000"})",
                "application/json");
        } else if (now == sendAnswer::unavailable) {
            res.status = 503;
            res.set_content(R"({"error":"the board is restarting"})", "application/json");
        } else {
            // The head goes out, then the connection ends before the body it announced.
            res.set_content_provider(
                100, "application/json",
                [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        }
    }

    std::mutex lock;
    std::deque<sendAnswer> script;
    std::chrono::seconds lifetime;
    httplib::Server server;
    std::thread serving;
    int port = 0;
};

class boardGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/zuvelo-boardgame-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataFolder = pattern;
    }
    void TearDown() override { fs::remove_all(dataFolder); }

    // Starts a game at the board, asks for its seed as a round begins, "plays" it by writing
    // its recording, and ends it.
    std::unique_ptr<boardGame> playAt(standInBoard& board, const boardTimings& timings) {
        auto game = boardGame::start(http::makeClient(), board.url(), "Ada", dataFolder, timings);
        if (!game) {
            return nullptr;
        }
        journal::roundSeedAnswer seed = game->roundSeedNow();
        while (seed.state == journal::roundSeedState::pending) {
            std::this_thread::sleep_for(5ms);
            seed = game->roundSeedNow();
        }
        EXPECT_EQ(seed.state, journal::roundSeedState::seed);
        EXPECT_EQ(seed.seed, 42u);
        board.keptAt = game->recordingPath();
        std::ofstream(game->recordingPath(), std::ios::binary) << recording;
        game->gameOver();
        return game;
    }

    std::string dataFolder;
    const std::string recording = std::string("ZREC\0\x02 a round", 14);
    boardTimings quick{.firstRetry = 20ms,
                       .longestRetry = 100ms,
                       .verdictWait = 10s,
                       .pollEvery = 20ms,
                       .quitWait = 10s,
                       .gameWindow = 15min};
};

TEST_F(boardGameTest, keepsTheRecordingThroughFailuresUntilTheBoardAccepts) {
    standInBoard board({sendAnswer::unavailable, sendAnswer::dropped, sendAnswer::unavailable,
                        sendAnswer::accepted},
                       15min);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto game = playAt(board, quick);
    ASSERT_TRUE(game);
    EXPECT_EQ(fs::path(game->recordingPath()).parent_path(), fs::path(dataFolder) / "unsent");
    game->finish();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "board: accepted, score 5, rank 1\n") << err;
    EXPECT_EQ(board.sends, 4);
    EXPECT_EQ(board.sendsWithTheFileKept, 4);
    EXPECT_EQ(board.lastBody, recording);
    EXPECT_FALSE(fs::exists(game->recordingPath())) << "the verdict came: nothing to keep";
}

// The name is claimed on the board's first use and its key kept, private, for the next run;
// every send carries the game's token and the name's key.
TEST_F(boardGameTest, claimsTheNameOnceAndSendsTheTokenAndTheKey) {
    standInBoard board({sendAnswer::accepted}, 15min);
    testing::internal::CaptureStdout();
    for (int run = 0; run < 2; ++run) {
        auto game = playAt(board, quick);
        ASSERT_TRUE(game);
        game->finish();
        EXPECT_EQ(board.lastAuthorization, "Bearer t0k3n-of-game-seven");
        EXPECT_EQ(board.lastNameKey, "k3y-of-the-name-0000");
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(board.claims, 1);
    const fs::path keys = fs::path(dataFolder) / "board-names.json";
    EXPECT_EQ(fs::status(keys).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    std::ifstream in(keys);
    const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(kept.find(board.url()), std::string::npos) << kept;
    EXPECT_NE(kept.find("k3y-of-the-name-0000"), std::string::npos) << kept;
}

// A kept key the board no longer knows (its name released, or the board made anew): the key the
// board gives with the recording's answer replaces it.
TEST_F(boardGameTest, keepsTheKeyTheBoardGivesWithTheAnswer) {
    standInBoard board({sendAnswer::accepted}, 15min);
    std::ofstream(fs::path(dataFolder) / "board-names.json")
        << R"({")" << board.url() << R"(": {"Ada": "st4le-key-0000000"}})";
    testing::internal::CaptureStdout();
    auto game = playAt(board, quick);
    ASSERT_TRUE(game);
    game->finish();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(board.claims, 0);
    EXPECT_EQ(board.lastNameKey, "st4le-key-0000000");
    EXPECT_EQ(nameKeys(dataFolder).keyFor(board.url(), "Ada"), "fr3sh-key-0000000");
}

// The board is asked for a game only as the round starts; when it gives none, the round plays
// unranked: nothing is sent and nothing of it kept for the board.
TEST_F(boardGameTest, aRoundTheBoardGaveNoGameForPlaysUnranked) {
    standInBoard board({sendAnswer::accepted}, 15min);
    board.givesGames = false;
    testing::internal::CaptureStderr();
    auto game = boardGame::start(http::makeClient(), board.url(), "Ada", dataFolder, quick);
    ASSERT_TRUE(game);
    EXPECT_EQ(board.issues, 0) << "asked before the round started";
    journal::roundSeedAnswer seed = game->roundSeedNow();
    while (seed.state == journal::roundSeedState::pending) {
        std::this_thread::sleep_for(5ms);
        seed = game->roundSeedNow();
    }
    EXPECT_EQ(seed.state, journal::roundSeedState::none);
    std::ofstream(game->recordingPath(), std::ios::binary) << recording;
    game->gameOver();
    game->finish();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(board.issues, 1);
    EXPECT_EQ(board.sends, 0);
    EXPECT_FALSE(fs::exists(game->recordingPath()));
    EXPECT_NE(err.find("this round plays unranked"), std::string::npos) << err;
}

struct failingCase {
    const char* name;
    sendAnswer answer;
    std::chrono::seconds lifetime;  // of the game, as the board says, to the second
    bool quit;                      // the player quits while the board fails
};

class failingBoardTest : public boardGameTest, public ::testing::WithParamInterface<failingCase> {};

TEST_P(failingBoardTest, saysWhereTheRecordingIsKeptWhenNoSendGetsThrough) {
    const failingCase& c = GetParam();
    standInBoard board({c.answer}, c.lifetime);
    boardTimings timings = quick;
    timings.quitWait = 300ms;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto game = playAt(board, timings);
    ASSERT_TRUE(game);
    if (!c.quit) {
        std::this_thread::sleep_for(c.lifetime + 1s);  // the game's window closes meanwhile
    }
    game->finish();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_GT(board.sends, 1) << "a failed send is tried again";
    EXPECT_EQ(board.sendsWithTheFileKept, board.sends);
    EXPECT_NE(err.find("the recording could not be sent to the board at " + board.url()),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("the recording is kept in " + game->recordingPath() + "\n"),
              std::string::npos)
        << err;
    if (c.quit) {
        EXPECT_NE(err.find("waiting for the board's verdict (16 s at most)"), std::string::npos)
            << err;
    }
    std::ifstream kept(game->recordingPath(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), recording);
}

INSTANTIATE_TEST_SUITE_P(cases, failingBoardTest,
                         ::testing::Values(failingCase{"unavailableUntilTheGameExpires",
                                                       sendAnswer::unavailable, 2s, false},
                                           failingCase{"droppedUntilThePlayerQuits",
                                                       sendAnswer::dropped, 15min, true},
                                           failingCase{"unavailableUntilThePlayerQuits",
                                                       sendAnswer::unavailable, 15min, true}),
                         [](const auto& info) { return info.param.name; });

// Answers nothing: no request is needed for the warning, which comes before any.
class unreachableBoard : public http::client {
  public:
    http::response get(const std::string&) override { return {0, "", "no network"}; }
    http::response post(const std::string&, std::string_view, const std::string&,
                        const http::headerLines&) override {
        return {0, "", "no network"};
    }
};

TEST(plainHttpWarningTest, warnsOfPlainHttpToAnotherMachineOnly) {
    const struct {
        const char* url;
        bool warned;
    } cases[] = {
        {"http://board.example.org", true},
        {"HTTP://board.example.org:8080/", true},
        {"http://10.0.0.7:8080", true},
        {"http://127.0.0.1.example.org/", true},
        {"http://[2001:db8::1]:8080", true},
        {"http://user@board.example.org", true},
        {"http://localhost:8080", false},
        {"http://127.0.0.1:8080/", false},
        {"http://127.3.4.5", false},
        {"http://[::1]:8080", false},
        {"http://example.org@127.0.0.1/", false},
        {"https://board.example.org", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!plainHttpWarning(c.url).empty(), c.warned) << c.url;
    }
    testing::internal::CaptureStderr();
    const auto game = boardGame::start(std::make_unique<unreachableBoard>(),
                                       "http://192.0.2.1:8080", "Ada", "/nonexistent");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(game);
    EXPECT_EQ(err.rfind("zuvelo: warning: the board at http://192.0.2.1:8080 is plain http:// ", 0),
              0u)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << "the warning, then the failure";
}

}  // namespace
