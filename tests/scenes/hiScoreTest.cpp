// The high-score file: its exact bytes, short, long and odd files, and saves that fail or are
// cut short, which must leave the old table whole.
#include "scenes/hiScore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/scenes/hiScoreFiles.h"
#include "tests/support/scratchDir.h"

namespace {

namespace fs = std::filesystem;
using namespace hiScoreTesting;

class hiScoreTest : public ::testing::Test {
  protected:
    void TearDown() override { hiScoreSeam::setStepHook({}); }

    testing_support::scratchDir dir{false};
};

TEST_F(hiScoreTest, noFileGivesTheDefaultsAndSavesThemAsTwentyExactBytes) {
    table scores = loaded();
    EXPECT_EQ(scores, defaults);
    hiScore().save(scores.data());
    EXPECT_EQ(readFile(hiScoreFile),
              (bytes{0x1E, 0, 0, 0, 0x19, 0, 0, 0, 0x14, 0, 0, 0, 0x0F, 0, 0, 0, 0x0A, 0, 0, 0}));
}

TEST_F(hiScoreTest, storedTableLoadsUnchanged) {
    writeFile(hiScoreFile, littleEndian({50, 40, 30, 20, 10}));
    EXPECT_EQ(loaded(), (table{50, 40, 30, 20, 10, 0}));
}

TEST_F(hiScoreTest, saveThenLoadGivesBackAnyFiveNumbersButNotThePlayersEntry) {
    // Values are taken without checks: negative, extreme and out of order all survive.
    table scores = {-1, INT_MAX, INT_MIN, 0, 300, 77};
    hiScore().save(scores.data());
    EXPECT_EQ(readFile(hiScoreFile).size(), 20u);
    EXPECT_EQ(loaded(), (table{-1, INT_MAX, INT_MIN, 0, 300, 0}));
}

struct lengthCase {
    int length;
    table expected;
};

class hiScoreLengthTest : public hiScoreTest, public ::testing::WithParamInterface<lengthCase> {};

// The file holds 101, 102, ... as far as its length goes (a last partial entry included).
TEST_P(hiScoreLengthTest, takesTheWholeEntriesAndDefaultsTheRest) {
    const lengthCase c = GetParam();
    std::vector<int> entries;
    for (int i = 0; i < (c.length + 3) / 4; ++i) {
        entries.push_back(101 + i);
    }
    bytes content = littleEndian(entries);
    content.resize(c.length);
    writeFile(hiScoreFile, content);

    table scores = loaded();
    EXPECT_EQ(scores, c.expected);
    hiScore().save(scores.data());
    EXPECT_EQ(readFile(hiScoreFile), littleEndian({scores.begin(), scores.begin() + 5}));
}

INSTANTIATE_TEST_SUITE_P(lengths, hiScoreLengthTest,
                         ::testing::Values(lengthCase{0, defaults},
                                           lengthCase{7, {101, 25, 20, 15, 10, 0}},
                                           lengthCase{20, {101, 102, 103, 104, 105, 0}},
                                           lengthCase{21, {101, 102, 103, 104, 105, 0}},
                                           lengthCase{4096, {101, 102, 103, 104, 105, 0}}),
                         [](const ::testing::TestParamInfo<lengthCase>& info) {
                             return "bytes" + std::to_string(info.param.length);
                         });

TEST_F(hiScoreTest, folderInPlaceOfTheFileGivesDefaultsAndSurvivesASave) {
    fs::create_directory(hiScoreFile);
    table scores = loaded();
    EXPECT_EQ(scores, defaults);
    scores[0] = 99;
    hiScore().save(scores.data());
    EXPECT_TRUE(fs::is_directory(hiScoreFile));
    EXPECT_TRUE(strayFiles(dir.path()).empty());
}

// True when chmod really keeps this process from creating files in the folder (not as root).
bool folderRefusesWrites(const std::string& folder) {
    const std::string probe = folder + "/probe";
    std::ofstream out(probe);
    if (!out) {
        return true;
    }
    out.close();
    fs::remove(probe);
    return false;
}

TEST_F(hiScoreTest, unwritableFolderLosesOnlyThisRunsScores) {
    const bytes old = littleEndian({50, 40, 30, 20, 10});
    writeFile(hiScoreFile, old);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    if (!folderRefusesWrites(dir.path())) {
        // Root writes through the mode bits: fail the create as the folder would.
        hiScoreSeam::setStepHook(
            [](hiScoreSeam::saveStep s) { return s != hiScoreSeam::saveStep::open; });
    }
    table scores = {60, 50, 40, 30, 20, 0};
    hiScore().save(scores.data());
    chmod(dir.path().c_str(), 0755);

    EXPECT_EQ(readFile(hiScoreFile), old);
    EXPECT_TRUE(strayFiles(dir.path()).empty());
    EXPECT_EQ(loaded(), (table{50, 40, 30, 20, 10, 0}));
}

class hiScoreFailedStepTest : public hiScoreTest,
                              public ::testing::WithParamInterface<hiScoreSeam::saveStep> {};

TEST_P(hiScoreFailedStepTest, failedStepKeepsTheOldTableWholeAndLeavesNoTemporary) {
    const bytes old = littleEndian({50, 40, 30, 20, 10});
    writeFile(hiScoreFile, old);
    const hiScoreSeam::saveStep failing = GetParam();
    hiScoreSeam::setStepHook([failing](hiScoreSeam::saveStep s) { return s != failing; });

    table scores = {60, 50, 40, 30, 20, 0};
    hiScore().save(scores.data());

    EXPECT_EQ(readFile(hiScoreFile), old);
    EXPECT_TRUE(strayFiles(dir.path()).empty());

    hiScoreSeam::setStepHook({});  // the next save goes through
    hiScore().save(scores.data());
    EXPECT_EQ(readFile(hiScoreFile), littleEndian({60, 50, 40, 30, 20}));
}

std::string stepName(const ::testing::TestParamInfo<hiScoreSeam::saveStep>& info) {
    const char* names[] = {"open", "write", "flush", "sync", "close", "rename"};
    return names[static_cast<int>(info.param)];
}

}  // namespace

// Names the step in test listings instead of its raw bytes.
namespace hiScoreSeam {
void PrintTo(saveStep step, std::ostream* out) {
    *out << stepName(::testing::TestParamInfo<saveStep>(step, 0));
}
}  // namespace hiScoreSeam

namespace {

INSTANTIATE_TEST_SUITE_P(
    steps, hiScoreFailedStepTest,
    ::testing::Values(hiScoreSeam::saveStep::open, hiScoreSeam::saveStep::write,
                      hiScoreSeam::saveStep::flush, hiScoreSeam::saveStep::sync,
                      hiScoreSeam::saveStep::close, hiScoreSeam::saveStep::rename),
    stepName);

// Someone who can write to the folder leaves links under the names a save could pick: the save
// must make its own new file, so what the links point at stays as it was and the table is a
// file of its own.
TEST_F(hiScoreTest, saveNeverWritesThroughALinkLeftInTheFolder) {
    const bytes victim = {'k', 'e', 'e', 'p'};
    writeFile("victim", victim);
    for (const std::string& name : {std::string(hiScoreFile) + ".tmp-" + std::to_string(getpid()),
                                    std::string(hiScoreFile) + ".tmp"}) {
        ASSERT_EQ(symlink("victim", name.c_str()), 0);
    }
    table scores = {60, 50, 40, 30, 20, 0};
    hiScore().save(scores.data());
    EXPECT_EQ(readFile("victim"), victim);
    struct stat info {};
    ASSERT_EQ(lstat(hiScoreFile, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readFile(hiScoreFile), littleEndian({60, 50, 40, 30, 20}));
}

// Saves a new table and dies with it written but not yet in place.
void saveDyingBeforeTheRename() {
    hiScoreSeam::setStepHook([](hiScoreSeam::saveStep s) {
        if (s == hiScoreSeam::saveStep::rename) {
            _exit(3);
        }
        return true;
    });
    const table scores = {60, 50, 40, 30, 20, 0};
    hiScore().save(scores.data());
}

TEST_F(hiScoreTest, crashJustBeforeTheRenameLeavesTheOldTableWhole) {
    const bytes old = littleEndian({50, 40, 30, 20, 10});
    writeFile(hiScoreFile, old);
    EXPECT_EXIT(saveDyingBeforeTheRename(), ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readFile(hiScoreFile), old);
    EXPECT_EQ(loaded(), (table{50, 40, 30, 20, 10, 0}));
}

// The table kept outside the working folder, as an installed game keeps it.
class hiScorePathTest : public hiScoreTest {
  protected:
    void TearDown() override {
        setHiScorePath(hiScoreFile);
        hiScoreTest::TearDown();
    }
};

TEST_F(hiScorePathTest, firstSaveMakesThePrivateFoldersAndTouchesNothingElse) {
    fs::create_directory("data");
    const std::string where = dir.file("data/home/zuvelo/HiScore.dat");
    setHiScorePath(where);
    EXPECT_EQ(loaded(), defaults);
    table scores = {60, 50, 40, 30, 20, 7};
    hiScore().save(scores.data());

    EXPECT_EQ(readFile(where), littleEndian({60, 50, 40, 30, 20}));
    for (const char* made : {"data/home", "data/home/zuvelo"}) {
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
    }
    EXPECT_EQ(strayFiles(dir.file("data/home/zuvelo")), std::vector<std::string>{});
    EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{"data"});
    EXPECT_EQ(loaded(), (table{60, 50, 40, 30, 20, 0}));
}

TEST_F(hiScorePathTest, emptyPathKeepsNoTableAndWritesNothing) {
    setHiScorePath("");
    EXPECT_EQ(loaded(), defaults);
    const table scores = {60, 50, 40, 30, 20, 0};
    hiScore().save(scores.data());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A data home the table cannot be written into: the save fails, the old table stays.
struct unwritableCase {
    const char* name;
    void (*prepare)(const std::string& tableFolder);
};

class hiScoreUnwritableHomeTest : public hiScorePathTest,
                                  public ::testing::WithParamInterface<unwritableCase> {};

TEST_P(hiScoreUnwritableHomeTest, saveFailsAndTheOldTableStays) {
    const std::string folder = dir.file("home/zuvelo");
    GetParam().prepare(folder);
    setHiScorePath(folder + "/HiScore.dat");
    const table before = loaded();

    const table scores = {60, 50, 40, 30, 20, 0};
    hiScore().save(scores.data());
    chmod(folder.c_str(), 0755);

    EXPECT_EQ(loaded(), before);
}

INSTANTIATE_TEST_SUITE_P(
    cases, hiScoreUnwritableHomeTest,
    ::testing::Values(
        unwritableCase{"fileInPlaceOfTheDataHome",
                       [](const std::string& folder) {
                           writeFile(fs::path(folder).parent_path().string(), {1, 2, 3});
                       }},
        unwritableCase{"readOnlyFolderWithATable",
                       [](const std::string& folder) {
                           fs::create_directories(folder);
                           writeFile(folder + "/HiScore.dat", littleEndian({9, 8, 7, 6, 5}));
                           chmod(folder.c_str(), 0555);
                           if (!folderRefusesWrites(folder)) {
                               hiScoreSeam::setStepHook([](hiScoreSeam::saveStep s) {
                                   return s != hiScoreSeam::saveStep::open;
                               });
                           }
                       }}),
    [](const ::testing::TestParamInfo<unwritableCase>& info) { return info.param.name; });

}  // namespace
