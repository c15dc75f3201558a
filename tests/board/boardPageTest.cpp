// What the board serves to browsers: its ranking page, with every name escaped; the game's page
// at /play/, marked as the board's, with nothing outside its folder reachable; and the
// recording of a game only when that game was accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "board/rankingPage.h"
#include "tests/board/boardHarness.h"

namespace board_tests {
namespace {

namespace fs = std::filesystem;

// The ranking page is built directly from entries, with no board running: each hostile name must
// appear escaped in its own name cell, and each game's Watch link must point the player page at
// that game's recording.
TEST(boardPage, RankingEscapesEveryNameAndLinksEachGameToItsReplay) {
    struct hostile {
        std::string name;
        std::string shown;
    };
    // Each pair is a raw name and the text the page must show for it: markup characters become
    // entities, an entity already written is escaped again rather than kept, and non-ASCII text
    // passes through unchanged.
    const std::vector<hostile> names = {
        {"<script>x()</script>", "&lt;script&gt;x()&lt;/script&gt;"},
        {"\"><b onmouseover=x>", "&quot;&gt;&lt;b onmouseover=x&gt;"},
        {"Tom & 'Jerry'", "Tom &amp; &#39;Jerry&#39;"},
        {"&lt;already&gt;", "&amp;lt;already&amp;gt;"},
        {"Zo\u00eb \U0001F3AF", "Zo\u00eb \U0001F3AF"},
    };
    std::vector<board::boardEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Ranks run 1, 2, 3 and game ids 4000, 4001, so the link for the i-th name is checked
        // below against id 4000 + i; every entry shares one timestamp, which the page must show as
        // a date.
        entries.push_back({.rank = static_cast<int>(i) + 1,
                           .name = names[i].name,
                           .score = 100 - static_cast<int>(i),
                           .game = 4000 + static_cast<std::int64_t>(i),
                           .whenMs = 1797422400000});  // 2026-12-16
    }
    const std::string page = board::rankingPage(entries);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].name);
        EXPECT_NE(page.find("<td class=\"name\">" + names[i].shown + "</td>"), std::string::npos);
        EXPECT_NE(page.find("href=\"/play/?replay=/api/games/" + std::to_string(4000 + i) +
                            "/recording\">Watch</a>"),
                  std::string::npos);
    }
    // No raw fragment of any hostile name may survive anywhere in the page, not only in its own
    // cell.
    for (const char* raw : {"<script>", "<b ", "'Jerry'"}) {
        EXPECT_EQ(page.find(raw), std::string::npos) << raw;
    }
    EXPECT_NE(page.find(">2026-12-16</time>"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos) << "the page fetches nothing from elsewhere";
}

// Each test gets a fresh page folder under the temp directory, named by process id, with a file
// beside it that must never be served and symlinks leading into and out of it; the board is
// started last in SetUp, after the database member exists.
class boardPageServing : public testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("zuvelo-page-" + std::to_string(getpid()));
        fs::create_directories(root / "web/pic");
        std::ofstream(root / "web/index.html") << "the page";
        std::ofstream(root / "web/pic/a.png") << "a picture";
        std::ofstream(root / "secret.txt") << "not for anyone";
        // Links that the folder holds: one to a file outside it, one to the folder above, one
        // to a file inside.
        fs::create_symlink("../secret.txt", root / "web/leak.txt");
        fs::create_directory_symlink("..", root / "web/up");
        fs::create_symlink("index.html", root / "web/start.html");
        board = std::make_unique<boardProcess>(std::vector<std::string>{
            "--database", database.url(), "--page", (root / "web").string()});
        ASSERT_NE(board->port(), 0) << board->log();
    }
    void TearDown() override { fs::remove_all(root); }

    // A bare connection sends the path byte for byte, dots, percent escapes and backslashes
    // included; Connection: close lets readAll end when the board closes the socket.
    std::string rawGet(const std::string& path) {
        rawConnection raw(board->port());
        raw.send("GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        return raw.readAll();
    }

    fs::path root;
    testDatabase database{storeKind::sqlite};
    std::unique_ptr<boardProcess> board;
};

TEST_F(boardPageServing, ServesThePageAtPlayAndTheRankingAtTheRoot) {
    auto client = board->client();
    const auto page = client.Get("/play/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "the page");
    EXPECT_EQ(page->get_header_value("X-Zuvelo-Board"), "/api/");
    const auto picture = client.Get("/play/pic/a.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->body, "a picture");
    const auto bare = client.Get("/play");
    ASSERT_TRUE(bare);
    // Any redirect passes: 301, 302, 307 and 308 all give 3 here.
    EXPECT_EQ(bare->status / 100, 3);
    EXPECT_EQ(bare->get_header_value("Location"), "/play/");
    const auto ranking = client.Get("/");
    ASSERT_TRUE(ranking);
    EXPECT_EQ(ranking->status, 200);
    EXPECT_NE(ranking->get_header_value("Content-Type").find("text/html"), std::string::npos);
    // The store is empty, so the ranking shows its no-game message.
    EXPECT_NE(ranking->body.find("No game is on the board yet"), std::string::npos);
    // The API's answers are not the page's files: a page elsewhere never takes them for a board.
    const auto top = client.Get("/api/top");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->get_header_value("X-Zuvelo-Board"), "");
}

// Each path tries a way out of the folder: plain and percent-encoded dot segments, a doubled
// slash, a backslash, a NUL, a path outside /play, and the two symlinks that lead out. None may
// return the secret, a passwd line or a 200 status.
TEST_F(boardPageServing, NothingOutsideThePageFolderIsServed) {
    for (const char* path :
         {"/play/../secret.txt", "/play/%2e%2e/secret.txt", "/play/..%2fsecret.txt",
          "/play/pic/../../secret.txt", "/play/%2E%2E%2Fsecret.txt", "/play//../secret.txt",
          "/play/..\\secret.txt", "/play/../../../../etc/passwd", "/secret.txt", "/play/%00",
          "/play/leak.txt", "/play/up/secret.txt", "/play/up/web/../secret.txt"}) {
        SCOPED_TRACE(path);
        const std::string answer = rawGet(path);
        EXPECT_EQ(answer.find("not for anyone"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("root:"), std::string::npos);
        EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), std::string::npos) << answer.substr(0, 40);
    }
    // Dot segments that stay inside the folder, and a symlink to a file inside, are still served;
    // the outward symlink is answered with 404 rather than another refusal.
    EXPECT_NE(rawGet("/play/pic/../index.html").find("the page"), std::string::npos);
    EXPECT_NE(rawGet("/play/start.html").find("the page"), std::string::npos);
    EXPECT_EQ(rawGet("/play/leak.txt").rfind("HTTP/1.1 404", 0), 0u);
}

TEST_F(boardPageServing, ARecordingIsGivenOnlyForAnAcceptedGame) {
    auto client = board->client();
    const issued waiting = issueGame(client);
    // Each id must get 404: an issued but not yet accepted game, zero, 2^53 + 1, a negative, a
    // non-number, one past the signed 64-bit range, and an encoded path climb.
    const std::vector<std::string> ids = {
        std::to_string(waiting.game), "0",          "9007199254740993", "-1", "abc",
        "12345678901234567890",       "1%2f..%2f.."};
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        const auto res = client.Get(("/api/games/" + id + "/recording").c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 404);
        // With exceptions off, a body that is not JSON parses to a discarded value, so contains is
        // false and the check fails instead of throwing.
        EXPECT_TRUE(json::parse(res->body, nullptr, false).contains("error")) << res->body;
    }
}

}  // namespace
}  // namespace board_tests
