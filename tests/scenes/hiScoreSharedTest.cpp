// The high-score table in the player's real world: two games that share it, a table behind a
// link, temporaries left by killed saves, a table that cannot be read, and saves that fail, each
// of which the player hears about once.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "scenes/hiScore.h"
#include "tests/scenes/hiScoreFiles.h"
#include "tests/support/scratchDir.h"

namespace {

namespace fs = std::filesystem;
using namespace hiScoreTesting;
using hiScoreSeam::saveStep;

const std::vector<int> stored = {50, 40, 30, 20, 10};

// The score scene's part: the player's score enters at the bottom and climbs past every smaller
// entry.
void placeScore(table& scores, int score) {
    scores[5] = score;
    for (int place = 5; place > 0 && scores[place] > scores[place - 1]; --place) {
        std::swap(scores[place], scores[place - 1]);
    }
}

class hiScoreSharedTest : public ::testing::Test {
  protected:
    void SetUp() override { setHiScorePath(hiScoreFile); }
    void TearDown() override {
        hiScoreSeam::setStepHook({});
        chmod(dir.path().c_str(), 0755);
        setHiScorePath(hiScoreFile);
    }

    testing_support::scratchDir dir{false};
};

// Two games read the same table; the second to end saves last and must keep the first's score.
struct sharedCase {
    const char* name;
    std::vector<int> before;  // empty: no file yet
    int first;
    int second;
    std::vector<int> after;
};

class hiScoreTwoGamesTest : public hiScoreSharedTest,
                            public ::testing::WithParamInterface<sharedCase> {};

TEST_P(hiScoreTwoGamesTest, theLaterSaveMergesIntoTheTableOnDisk) {
    const sharedCase& c = GetParam();
    if (!c.before.empty()) {
        writeFile(hiScoreFile, littleEndian(c.before));
    }
    hiScore firstGame;
    hiScore secondGame;
    table firstScores;
    table secondScores;
    firstGame.load(firstScores.data());
    secondGame.load(secondScores.data());
    placeScore(firstScores, c.first);
    placeScore(secondScores, c.second);

    firstGame.save(firstScores.data());
    secondGame.save(secondScores.data());
    EXPECT_EQ(readFile(hiScoreFile), littleEndian(c.after));
    // A second save of the same game (the window closed after Escape) adds nothing twice.
    secondGame.save(secondScores.data());
    EXPECT_EQ(readFile(hiScoreFile), littleEndian(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    cases, hiScoreTwoGamesTest,
    ::testing::Values(sharedCase{"bothEnter", stored, 45, 35, {50, 45, 40, 35, 30}},
                      sharedCase{"sameScore", stored, 45, 45, {50, 45, 45, 40, 30}},
                      sharedCase{"laterBeatsEarlier", stored, 35, 60, {60, 50, 40, 35, 30}},
                      sharedCase{"onlyTheFirstEnters", stored, 45, 3, {50, 45, 40, 30, 20}},
                      sharedCase{"neitherEnters", stored, 5, 3, stored},
                      sharedCase{"noFileAtFirst", {}, 27, 22, {30, 27, 25, 22, 20}}),
    [](const ::testing::TestParamInfo<sharedCase>& info) { return info.param.name; });

// The lock is held from the read of the table on disk to the rename of the new one.
TEST_F(hiScoreSharedTest, saveHoldsTheLockFromItsReadToItsRename) {
    const std::string lockFile = dir.file(std::string(hiScoreFile) + ".lock");
    std::vector<std::pair<saveStep, bool>> seen;
    hiScoreSeam::setStepHook([&](saveStep step) {
        const int fd = open(lockFile.c_str(), O_RDWR);
        const bool othersKeptOut = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) {
            close(fd);
        }
        seen.emplace_back(step, othersKeptOut);
        return true;
    });
    table scores = loaded();
    placeScore(scores, 40);
    seen.clear();
    hiScore().save(scores.data());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().first, saveStep::read);
    EXPECT_EQ(seen.back().first, saveStep::rename);
    for (const auto& [step, othersKeptOut] : seen) {
        EXPECT_TRUE(othersKeptOut) << "step " << static_cast<int>(step);
    }
}

// A table kept behind a link stays a link: the save replaces the file it points at.
struct linkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points at
    const char* target;
    bool targetExists;
};

class hiScoreLinkTest : public hiScoreSharedTest, public ::testing::WithParamInterface<linkCase> {};

TEST_P(hiScoreLinkTest, saveGoesThroughTheLink) {
    const linkCase& c = GetParam();
    fs::create_directories("kept/deeper");
    if (c.targetExists) {
        writeFile(c.target, littleEndian(stored));
    }
    for (const auto& [name, pointsAt] : c.links) {
        ASSERT_EQ(symlink(pointsAt.c_str(), name.c_str()), 0) << name;
    }
    table scores = loaded();
    EXPECT_EQ(scores, c.targetExists ? (table{50, 40, 30, 20, 10, 0}) : defaults);
    placeScore(scores, 45);
    hiScore().save(scores.data());

    EXPECT_TRUE(fs::is_symlink(hiScoreFile));
    EXPECT_EQ(readFile(c.target), littleEndian({scores.begin(), scores.begin() + 5}));
    // Only the file the link points at and its lock: no temporary is left beside it.
    std::vector<std::string> beside = strayFiles("kept");
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"deeper", "scores", "scores.lock"}));
}

INSTANTIATE_TEST_SUITE_P(
    cases, hiScoreLinkTest,
    ::testing::Values(linkCase{"relative", {{hiScoreFile, "kept/scores"}}, "kept/scores", true},
                      linkCase{
                          "chainOfTwo",
                          {{"kept/deeper/link", "../scores"}, {hiScoreFile, "kept/deeper/link"}},
                          "kept/scores",
                          true},
                      linkCase{"dangling", {{hiScoreFile, "kept/scores"}}, "kept/scores", false}),
    [](const ::testing::TestParamInfo<linkCase>& info) { return info.param.name; });

TEST_F(hiScoreSharedTest, saveClearsTheTemporariesThatKilledSavesLeft) {
    writeFile(hiScoreFile, littleEndian(stored));
    const std::vector<std::string> stale = {"HiScore.dat.a1B2c3", "HiScore.dat.ZZZZZZ"};
    const std::vector<std::string> others = {"HiScore.dat.keep", "HiScore.dat.tmp-12",
                                             "notes.a1B2c3", "HiScore.dat.a1B2c3d"};
    for (const std::string& name : stale) {
        writeFile(name, {1, 2, 3});
    }
    for (const std::string& name : others) {
        writeFile(name, {4, 5});
    }
    table scores = loaded();
    placeScore(scores, 45);
    hiScore().save(scores.data());
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(name)) << name;
    }
    for (const std::string& name : others) {
        EXPECT_EQ(readFile(name), (bytes{4, 5})) << name;
    }
}

// A table that is there but cannot be read is no missing table: the scene plays with the
// defaults, the file is never saved over, and stderr says why, once.
struct unreadableCase {
    const char* name;
    std::string (*prepare)();  // makes the table unreadable; gives the reason the player reads
};

class hiScoreUnreadableTest : public hiScoreSharedTest,
                              public ::testing::WithParamInterface<unreadableCase> {};

TEST_P(hiScoreUnreadableTest, isLeftAloneAndSaidOnce) {
    const std::string reason = GetParam().prepare();
    const fs::file_type kind = fs::symlink_status(hiScoreFile).type();
    ::testing::internal::CaptureStderr();
    table scores = loaded();
    EXPECT_EQ(scores, defaults);
    placeScore(scores, 99);
    hiScore().save(scores.data());
    hiScore().save(scores.data());
    const std::string said = ::testing::internal::GetCapturedStderr();
    chmod(hiScoreFile, 0644);

    EXPECT_EQ(said, "zuvelo: cannot read the high scores in " + dir.file(hiScoreFile) + ": " +
                        reason + "; they are left as they are, and no score is saved over them\n");
    EXPECT_EQ(fs::symlink_status(hiScoreFile).type(), kind);
    if (kind == fs::file_type::regular) {
        EXPECT_EQ(readFile(hiScoreFile), littleEndian(stored));
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, hiScoreUnreadableTest,
    ::testing::Values(unreadableCase{"noPermission",
                                     [] {
                                         writeFile(hiScoreFile, littleEndian(stored));
                                         chmod(hiScoreFile, 0);
                                         if (access(hiScoreFile, R_OK) != 0) {
                                             return std::string("Permission denied");
                                         }
                                         // Root reads through the mode bits: fail the read as a bad
                                         // disk would.
                                         hiScoreSeam::setStepHook(
                                             [](saveStep s) { return s != saveStep::read; });
                                         return std::string("Input/output error");
                                     }},
                      unreadableCase{"folderInItsPlace",
                                     [] {
                                         fs::create_directory(hiScoreFile);
                                         return std::string("Is a directory");
                                     }},
                      unreadableCase{"loopOfLinks",
                                     [] {
                                         symlink("loop", hiScoreFile);
                                         symlink(hiScoreFile, "loop");
                                         return std::string("Too many levels of symbolic links");
                                     }}),
    [](const ::testing::TestParamInfo<unreadableCase>& info) { return info.param.name; });

// A save that fails says so once, with the path and the reason, and the game goes on with the
// old table in place.
struct failedSaveCase {
    const char* name;
    std::string (*prepare)(const std::string& folder);  // gives the line the player reads
};

class hiScoreFailedSaveTest : public hiScoreSharedTest,
                              public ::testing::WithParamInterface<failedSaveCase> {};

TEST_P(hiScoreFailedSaveTest, saysSoOnceWithThePathAndTheReason) {
    writeFile(hiScoreFile, littleEndian(stored));
    const std::string line = GetParam().prepare(dir.path());
    ::testing::internal::CaptureStderr();
    for (int game = 0; game < 3; ++game) {
        table scores = loaded();
        placeScore(scores, 45);
        hiScore().save(scores.data());
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(said, line);
    EXPECT_EQ(readFile(dir.file(hiScoreFile)), littleEndian(stored));
}

std::string cannotSave(const std::string& path, const std::string& reason) {
    return "zuvelo: cannot save the high scores to " + path + ": " + reason +
           "; the game goes on without saving them\n";
}

INSTANTIATE_TEST_SUITE_P(
    cases, hiScoreFailedSaveTest,
    ::testing::Values(
        failedSaveCase{"readOnlyFolder",
                       [](const std::string& folder) {
                           chmod(folder.c_str(), 0555);
                           if (access(folder.c_str(), W_OK) == 0) {
                               // Root writes through the mode bits: refuse the create instead.
                               hiScoreSeam::setStepHook(
                                   [](saveStep s) { return s != saveStep::open; });
                           }
                           return cannotSave(folder + "/" + hiScoreFile, "Permission denied");
                       }},
        failedSaveCase{"diskFull",
                       [](const std::string& folder) {
                           hiScoreSeam::setStepHook(
                               [](saveStep s) { return s != saveStep::write; });
                           return cannotSave(folder + "/" + hiScoreFile, "No space left on device");
                       }},
        failedSaveCase{"dataHomeIsAFile",
                       [](const std::string& folder) {
                           writeFile("home", {1});
                           setHiScorePath(folder + "/home/zuvelo/" + hiScoreFile);
                           return cannotSave(folder + "/home/zuvelo/" + hiScoreFile,
                                             "Not a directory");
                       }},
        failedSaveCase{"noDataFolder",
                       [](const std::string&) {
                           setHiScorePath("");
                           return std::string(
                               "zuvelo: cannot save the high scores: there is no data folder "
                               "to keep them in, as neither XDG_DATA_HOME nor HOME is an "
                               "absolute path; the game goes on without them\n");
                       }}),
    [](const ::testing::TestParamInfo<failedSaveCase>& info) { return info.param.name; });

}  // namespace
