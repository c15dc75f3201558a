// Where the game takes its pictures and sounds from and where it keeps its table: the choice for
// each way the program can be started, and what start-up does with it.
#include "app/startFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scenes/hiScore.h"
#include "tests/support/scratchDir.h"

namespace {

using optionalPath = std::optional<std::string>;

struct folderCase {
    const char* name;
    const char* working;
    const char* program;
    optionalPath xdgDataHome;
    optionalPath home;
    std::set<std::string> withFiles;  // the folders holding pic/ and sound/
    const char* gameFiles;
    const char* tablePath;
    std::vector<std::string> searched;
};

constexpr const char* build = "/src/zuvelo/build/release";
constexpr const char* source = "/src/zuvelo";
const optionalPath unset;
const optionalPath home = "/home/ann";
const char* const homeTable = "/home/ann/.local/share/zuvelo/HiScore.dat";

startInputs inputsOf(const folderCase& c) {
    startInputs in;
    in.workingFolder = c.working;
    in.programFolder = c.program;
    in.buildFolder = build;
    in.sourceFolder = source;
    in.xdgDataHome = c.xdgDataHome;
    in.home = c.home;
    in.holdsGameFiles = [files = c.withFiles](const std::string& f) { return files.count(f); };
    return in;
}

class chooseStartFoldersTest : public ::testing::TestWithParam<folderCase> {};

TEST_P(chooseStartFoldersTest, picksTheFilesAndTheTable) {
    const folderCase& c = GetParam();
    const startFolders chosen = chooseStartFolders(inputsOf(c));
    EXPECT_EQ(chosen.gameFiles, c.gameFiles);
    EXPECT_EQ(chosen.tablePath, c.tablePath);
    EXPECT_EQ(chosen.searched, c.searched);
}

INSTANTIATE_TEST_SUITE_P(
    cases, chooseStartFoldersTest,
    ::testing::Values(
        // Today's way: the source folder (or a copy) with pic/ and sound/, the table beside them.
        folderCase{"workingFolderWithFiles",
                   "/home/ann/zuvelo",
                   build,
                   unset,
                   home,
                   {"/home/ann/zuvelo", source},
                   "/home/ann/zuvelo",
                   hiScoreFile,
                   {"/home/ann/zuvelo"}},
        folderCase{"secondBuildInTheSourceFolder",
                   source,
                   "/src/zuvelo/build/debug",
                   unset,
                   home,
                   {source},
                   source,
                   hiScoreFile,
                   {source}},
        // The installed game never takes a folder of pictures and sounds for its own, nor
        // writes its table there.
        folderCase{"installedStartedInAFolderWithFiles",
                   "/home/ann/zuvelo",
                   "/usr/games",
                   unset,
                   home,
                   {"/home/ann/zuvelo", "/usr/share/zuvelo"},
                   "/usr/share/zuvelo",
                   homeTable,
                   {"/home/ann/zuvelo", "/usr/share/zuvelo"}},
        folderCase{"installedIntoThePrefixInsideTheSourceFolder",
                   source,
                   "/src/zuvelo/stage/bin",
                   unset,
                   home,
                   {source, "/src/zuvelo/stage/share/zuvelo"},
                   "/src/zuvelo/stage/share/zuvelo",
                   homeTable,
                   {source, "/src/zuvelo/stage/share/zuvelo"}},
        folderCase{"programCopiedOutOfItsTree",
                   "/home/ann/zuvelo",
                   "/home/ann/bin",
                   unset,
                   home,
                   {"/home/ann/zuvelo"},
                   "",
                   homeTable,
                   {"/home/ann/zuvelo", "/home/ann/share/zuvelo"}},
        folderCase{"installedPrefix",
                   "/home/ann",
                   "/usr/games",
                   unset,
                   home,
                   {"/usr/share/zuvelo"},
                   "/usr/share/zuvelo",
                   homeTable,
                   {"/home/ann", "/usr/share/zuvelo"}},
        folderCase{"movedPrefix",
                   "/tmp",
                   "/home/ann/apps/zv2/bin",
                   unset,
                   home,
                   {"/home/ann/apps/zv2/share/zuvelo"},
                   "/home/ann/apps/zv2/share/zuvelo",
                   homeTable,
                   {"/tmp", "/home/ann/apps/zv2/share/zuvelo"}},
        // Started inside its own data folder, the installed game still writes nothing there.
        folderCase{"startedInItsDataFolder",
                   "/opt/zv/share/zuvelo",
                   "/opt/zv/bin",
                   unset,
                   home,
                   {"/opt/zv/share/zuvelo"},
                   "/opt/zv/share/zuvelo",
                   homeTable,
                   {"/opt/zv/share/zuvelo", "/opt/zv/share/zuvelo"}},
        folderCase{"buildFolder",
                   "/home/ann",
                   build,
                   unset,
                   home,
                   {source},
                   source,
                   homeTable,
                   {"/home/ann", "/src/zuvelo/build/share/zuvelo", source}},
        // Only a program in its own build folder looks in the source folder.
        folderCase{"notTheBuildFolder",
                   "/home/ann",
                   "/home/ann/bin",
                   unset,
                   home,
                   {source},
                   "",
                   homeTable,
                   {"/home/ann", "/home/ann/share/zuvelo"}},
        folderCase{"nowhere",
                   "/home/ann",
                   build,
                   unset,
                   home,
                   {},
                   "",
                   homeTable,
                   {"/home/ann", "/src/zuvelo/build/share/zuvelo", source}},
        folderCase{"onlyPictures",
                   "/home/ann/x",
                   "/usr/games",
                   unset,
                   home,
                   {},
                   "",
                   homeTable,
                   {"/home/ann/x", "/usr/share/zuvelo"}},
        folderCase{"xdgDataHomeSet",
                   "/home/ann",
                   "/usr/games",
                   "/data/ann",
                   home,
                   {"/usr/share/zuvelo"},
                   "/usr/share/zuvelo",
                   "/data/ann/zuvelo/HiScore.dat",
                   {"/home/ann", "/usr/share/zuvelo"}},
        folderCase{"xdgDataHomeTrailingSlash",
                   "/home/ann",
                   "/usr/games",
                   "/data/ann/",
                   home,
                   {"/usr/share/zuvelo"},
                   "/usr/share/zuvelo",
                   "/data/ann/zuvelo/HiScore.dat",
                   {"/home/ann", "/usr/share/zuvelo"}},
        folderCase{"xdgDataHomeRelative",
                   "/home/ann",
                   "/usr/games",
                   "data/ann",
                   home,
                   {"/usr/share/zuvelo"},
                   "/usr/share/zuvelo",
                   homeTable,
                   {"/home/ann", "/usr/share/zuvelo"}},
        folderCase{"xdgDataHomeEmpty",
                   "/home/ann",
                   "/usr/games",
                   "",
                   home,
                   {"/usr/share/zuvelo"},
                   "/usr/share/zuvelo",
                   homeTable,
                   {"/home/ann", "/usr/share/zuvelo"}},
        folderCase{"noHomeAtAll",
                   "/",
                   "/usr/games",
                   unset,
                   unset,
                   {"/usr/share/zuvelo"},
                   "/usr/share/zuvelo",
                   "",
                   {"/", "/usr/share/zuvelo"}},
        folderCase{"relativeHome",
                   "/",
                   "/usr/games",
                   "",
                   "ann",
                   {"/usr/share/zuvelo"},
                   "/usr/share/zuvelo",
                   "",
                   {"/", "/usr/share/zuvelo"}},
        // The working folder's table stays there whatever the environment says.
        folderCase{"workingFolderIgnoresXdg",
                   "/w",
                   build,
                   "/data/ann",
                   home,
                   {"/w"},
                   "/w",
                   hiScoreFile,
                   {"/w"}},
        folderCase{
            "programUnknown", "/home/ann", "", unset, home, {}, "", homeTable, {"/home/ann"}}),
    [](const ::testing::TestParamInfo<folderCase>& info) { return info.param.name; });

// What start-up does with the choice, in a real folder.
class settleStartFoldersTest : public ::testing::Test {
  protected:
    void TearDown() override { setHiScorePath(hiScoreFile); }

    testing_support::scratchDir dir{false};
};

TEST_F(settleStartFoldersTest, entersTheChosenFolderAndKeepsTheTableWhereChosen) {
    const std::string files = dir.file("share/zuvelo");
    std::filesystem::create_directories(files + "/pic");
    std::filesystem::create_directories(files + "/sound");
    ASSERT_TRUE(holdsGameFiles(files));
    const std::string table = dir.file("data/zuvelo/HiScore.dat");
    settleStartFolders({files, table, {dir.path(), files}});
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(files));
    EXPECT_EQ(hiScorePath(), table);
}

TEST_F(settleStartFoldersTest, saysInOneLineWhereItLookedWhenNoFolderHoldsTheFiles) {
    std::filesystem::create_directory("pic");  // pictures without sounds are not the game's files
    EXPECT_FALSE(holdsGameFiles(dir.path()));
    ::testing::internal::CaptureStderr();
    settleStartFolders({"", "", {dir.path(), "/opt/zv/share/zuvelo"}});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "zuvelo: no pictures and sounds found; looked in " + dir.path() +
                        ", /opt/zv/share/zuvelo; start zuvelo in the folder that holds its pic/ "
                        "and sound/, or install it\n");
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()));
}

TEST_F(settleStartFoldersTest, readsTheEnvironmentItIsGiven) {
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string kept = before ? before : "";
    setenv("XDG_DATA_HOME", "/xdg/here", 1);
    const startInputs in = readStartInputs("", "");
    if (before) {
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(in.xdgDataHome, optionalPath("/xdg/here"));
    EXPECT_EQ(in.workingFolder, std::filesystem::current_path().string());
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    EXPECT_EQ(in.programFolder, std::filesystem::path(self).parent_path().string());
}

}  // namespace
