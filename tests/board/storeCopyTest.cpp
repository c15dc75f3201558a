// zuvelo-board import and backup between every pair of stores: every game of every state comes
// across field by field, a destination with games is refused, --merge takes only what is
// lacking, a served source is refused, and a backup of a board writing meanwhile holds every
// game accepted before it began.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "board/common.h"
#include "tests/board/boardHarness.h"
#include "tests/board/storeFixture.h"

namespace board_tests {
namespace {

namespace fs = std::filesystem;
using board::openStore;

const storePair storePairs[] = {
    {storeKind::sqlite, storeKind::sqlite, "SQLiteToSQLite"},
    {storeKind::sqlite, storeKind::postgresql, "SQLiteToPostgreSQL"},
    {storeKind::postgresql, storeKind::sqlite, "PostgreSQLToSQLite"},
    {storeKind::postgresql, storeKind::postgresql, "PostgreSQLToPostgreSQL"},
};

int board(const std::vector<std::string>& words, std::string& out) {
    std::vector<std::string> args = {boardProgram()};
    args.insert(args.end(), words.begin(), words.end());
    return runProgram(args, &out);
}

std::string folderOf(const testDatabase& sqlite) {
    return fs::path(sqlite.url().substr(7)).parent_path();
}

void expectSameStores(board::boardStore& a, board::boardStore& b) {
    const auto left = storedGames(a);
    const auto right = storedGames(b);
    ASSERT_EQ(left.size(), right.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        expectSameGame(left[i], right[i]);
    }
}

class storeCopyTest : public storePairTest {
  protected:
    testDatabase scratch{storeKind::sqlite};  // its folder holds the backups
};

TEST_P(storeCopyTest, ImportCarriesEveryGameOfEveryStateFieldByField) {
    const auto source = openStore(from.url());
    const everyState games = fillEveryState(*source, 1);
    // The highest id a board draws, and one recording as large as the board takes.
    addAccepted(*source, (std::int64_t{1} << 53) - 1, 50, 256 * 1024);
    std::string out;
    ASSERT_EQ(board({"--database", to.url(), "import", from.url()}, out), 0) << out;
    EXPECT_NE(out.find("imported 10 of 10 games from " + from.url()), std::string::npos) << out;
    const auto destination = openStore(to.url());
    expectSameStores(*source, *destination);
    EXPECT_EQ(destination->schemaVersion(), source->schemaVersion());
    EXPECT_EQ(destination->top(10).size(), 3u);
    // The queue comes across as it was: the waiting check is the next one taken.
    const auto next = destination->takeCheck(board::nowMs(), board::nowMs() + 1000);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->game, games.checkingWaiting);
}

// A destination that holds games is refused whole; --merge takes only the games it lacks and
// leaves those it has as they are.
TEST_P(storeCopyTest, ADestinationWithGamesIsRefusedAndMergeTakesOnlyWhatItLacks) {
    const auto source = openStore(from.url());
    const everyState games = fillEveryState(*source, 100);
    const auto destination = openStore(to.url());
    ASSERT_TRUE(destination->addGame(issuedRow(games.accepted, 5, 1)));
    std::string out;
    EXPECT_EQ(board({"--database", to.url(), "import", from.url()}, out), 1) << out;
    EXPECT_NE(out.find("holds 1 game already"), std::string::npos) << out;
    EXPECT_EQ(destination->gameCount(), 1);

    ASSERT_EQ(board({"--database", to.url(), "--merge", "import", from.url()}, out), 0) << out;
    EXPECT_NE(out.find("imported 8 of 9 games"), std::string::npos) << out;
    EXPECT_NE(out.find("1 game was there already"), std::string::npos) << out;
    const auto kept = destination->findGame(games.accepted);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->seed, 5u);
    EXPECT_EQ(kept->state, board::gameState::issued);
    EXPECT_EQ(destination->gameCount(), 9);
    ASSERT_EQ(board({"--database", to.url(), "--merge", "import", from.url()}, out), 0) << out;
    EXPECT_NE(out.find("imported 0 of 9 games"), std::string::npos) << out;
}

// A backup restores into an empty store of either kind, the same games as the board it copied.
TEST_P(storeCopyTest, ABackupRestoresIntoAnEmptyStoreOfEitherKind) {
    const auto source = openStore(from.url());
    fillEveryState(*source, 200);
    const std::string file = folderOf(scratch) + "/backup.sqlite";
    std::string out;
    ASSERT_EQ(board({"--database", from.url(), "backup", file}, out), 0) << out;
    EXPECT_NE(out.find("backed up 9 games (schema version "), std::string::npos) << out;
    ASSERT_EQ(board({"--database", to.url(), "import", "sqlite:" + file}, out), 0) << out;
    expectSameStores(*source, *openStore(to.url()));
}

// The games of a board that serves go on changing: the import refuses its store until it stops.
TEST_P(storeCopyTest, AStoreABoardServesIsRefusedUntilItStops) {
    fillEveryState(*openStore(from.url()), 300);
    boardProcess serving({"--database", from.url()});
    ASSERT_NE(serving.port(), 0) << serving.log();
    std::string out;
    EXPECT_EQ(board({"--database", to.url(), "import", from.url()}, out), 1) << out;
    EXPECT_NE(out.find("a board is serving " + from.url()), std::string::npos) << out;
    EXPECT_EQ(openStore(to.url())->gameCount(), 0);
    serving.kill(SIGTERM);
    EXPECT_EQ(board({"--database", to.url(), "import", from.url()}, out), 0) << out;
}

INSTANTIATE_TEST_SUITE_P(pairs, storeCopyTest, testing::ValuesIn(storePairs),
                         [](const auto& info) { return std::string(info.param.name); });

class storeCopyErrorTest : public testing::Test {
  protected:
    testDatabase from{storeKind::sqlite};
    testDatabase to{storeKind::sqlite};
    std::string folder = folderOf(from);
};

// Mistakes cost a line and change nothing: no file made where a path was mistyped, no backup
// written over.
TEST_F(storeCopyErrorTest, MistakesAreRefusedWithALineAndChangeNothing) {
    fillEveryState(*openStore(from.url()), 1);
    std::ofstream(folder + "/taken") << "an earlier backup";
    const struct {
        std::vector<std::string> words;
        int status;
        const char* says;
    } cases[] = {
        {{"--database", to.url(), "import", "sqlite:" + folder + "/missing"},
         1,
         "there is no database at"},
        {{"--database", from.url(), "import", from.url()}, 2, "is the store imported into"},
        {{"--database", from.url(), "backup", folder + "/taken"}, 1, "exists: a backup goes to"},
        {{"--database", "sqlite:" + folder + "/missing", "backup", folder + "/b"},
         1,
         "there is no database at"},
        {{"--database", from.url(), "backup", folder + "/no/such/folder/b"},
         1,
         "cannot write beside"},
        {{"--database", to.url(), "import"}, 2, "unknown command 'import'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        std::string out;
        EXPECT_EQ(board(c.words, out), c.status) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
    EXPECT_FALSE(fs::exists(folder + "/missing"));
    EXPECT_FALSE(fs::exists(folder + "/b"));
    std::ifstream taken(folder + "/taken");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(taken), {}), "an earlier backup");
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().string().find(".partial-"), std::string::npos) << entry.path();
    }
}

class storeBackupTest : public testing::TestWithParam<storeKind> {
  protected:
    void SetUp() override {
        if (database.url().empty()) {
            GTEST_SKIP() << database.why();
        }
    }
    testDatabase database{GetParam()};
    testDatabase restored{storeKind::sqlite};
};

// While a board accepts games as fast as it can, the backup holds every game accepted before it
// began, whole, and is a file a board serves.
TEST_P(storeBackupTest, ABackupOfABoardWritingMeanwhileHoldsEveryGameAcceptedBeforeIt) {
    constexpr int before = 120;
    const auto store = openStore(database.url());
    for (int id = 1; id <= before; ++id) {
        addAccepted(*store, id, id, 20000);
    }
    const auto earlier = storedGames(*store);
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        const auto other = openStore(database.url());  // a connection of its own, as a board's
        for (std::int64_t id = 100000; !stop; ++id) {
            addAccepted(*other, id, 7, 20000);
            ++written;
        }
    });
    while (written < 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string file = folderOf(restored) + "/live.sqlite";
    std::string out;
    const int status = board({"--database", database.url(), "backup", file}, out);
    stop = true;
    writer.join();
    ASSERT_EQ(status, 0) << out;
    const auto copy = openStore("sqlite:" + file);
    const auto copied = storedGames(*copy);
    ASSERT_GE(copied.size(), earlier.size());
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        expectSameGame(earlier[i], copied[i]);
    }
    EXPECT_GT(written, 5) << "the board wrote nothing while the backup ran";

    boardProcess serving({"--database", "sqlite:" + file});
    ASSERT_NE(serving.port(), 0) << serving.log();
    auto client = serving.client();
    const json top = getJson(client, "/api/top?limit=1").body;
    ASSERT_EQ(top.size(), 1u) << top.dump();
    EXPECT_EQ(top[0].value("game", 0), before);
    EXPECT_EQ(getJson(client, "/api/games/1").body.value("score", 0), 1);
}

INSTANTIATE_TEST_SUITE_P(stores, storeBackupTest,
                         testing::Values(storeKind::sqlite, storeKind::postgresql),
                         [](const auto& info) {
                             return info.param == storeKind::sqlite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
}  // namespace board_tests
