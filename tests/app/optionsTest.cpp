// The command line: which arguments are taken, which are refused with what message, and what
// the program answers (text and exit status) before it opens a window.
#include "app/options.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct parseCase {
    const char* name;
    std::vector<std::string> args;
    bool accepted;
    bool help;
    bool version;
    const char* errorHas;  // a part of the error line when refused
};

class parseCommandLineTest : public ::testing::TestWithParam<parseCase> {};

TEST_P(parseCommandLineTest, takesKnownOptionsAndRefusesTheRest) {
    const parseCase& c = GetParam();
    commandLine line;
    std::string error;
    EXPECT_EQ(parseCommandLine(c.args, line, error), c.accepted) << error;
    if (c.accepted) {
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.version, c.version);
        EXPECT_TRUE(error.empty());
    } else {
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, parseCommandLineTest,
    ::testing::Values(parseCase{"nothing", {}, true, false, false, ""},
                      parseCase{"help", {"--help"}, true, true, false, ""},
                      parseCase{"version", {"--version"}, true, false, true, ""},
                      parseCase{"both", {"--version", "--help"}, true, true, true, ""},
                      parseCase{"unknown", {"--fast"}, false, false, false, "'--fast'"},
                      parseCase{"unknownAfterKnown", {"--help", "-x"}, false, false, false, "'-x'"},
                      parseCase{"singleDash", {"-help"}, false, false, false, "'-help'"},
                      parseCase{"prefixOfAnOption", {"--hel"}, false, false, false, "'--hel'"},
                      parseCase{"strayWord", {"help"}, false, false, false, "'help'"},
                      parseCase{
                          "valueForAFlag", {"--help=yes"}, false, false, false, "takes no value"}),
    [](const ::testing::TestParamInfo<parseCase>& info) { return info.param.name; });

TEST(usageTextTest, listsEveryOptionWithItsValueName) {
    const std::string usage = usageText();
    EXPECT_EQ(usage.rfind("Usage: zuvelo", 0), 0u) << usage;
    CLI::App app;
    app.set_help_flag();  // the program's --help is its own
    commandLine line;
    addProgramOptions(app, line);
    ASSERT_EQ(app.get_options().size(), 7u);
    for (const CLI::Option* option : app.get_options()) {
        std::string shown = option->get_name();
        if (option->get_type_size() != 0) {
            shown += " " + option->get_type_name();
        }
        EXPECT_NE(usage.find(shown + " "), std::string::npos) << shown << " in\n" << usage;
        EXPECT_NE(usage.find(option->get_description()), std::string::npos) << shown;
    }
}

// The help teaches the game as the manual page does: the points, the cue, the shade and its
// switch, the power-ups, and the keys the kit adds.
TEST(usageTextTest, givesTheRulesInWords) {
    const std::string usage = usageText();
    for (const char* part : {"circles (1 point), squares (2)", "triangles (4)", "light or a",
                             "right\nbutton switches", "power-up", "M mutes"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part << " in\n" << usage;
    }
}

TEST(colourMarksOptionTest, isOffUnlessAsked) {
    for (const bool asked : {false, true}) {
        commandLine line;
        std::string error;
        std::vector<std::string> args;
        if (asked) {
            args.push_back("--colour-marks");
        }
        ASSERT_TRUE(parseCommandLine(args, line, error)) << error;
        EXPECT_EQ(line.colourMarks, asked);
    }
}

struct answerCase {
    const char* name;
    std::vector<const char*> argv;
    int status;
    const char* outHas;  // empty: nothing on stdout
    const char* errHas;  // empty: nothing on stderr
};

class answerCommandLineTest : public ::testing::TestWithParam<answerCase> {};

TEST_P(answerCommandLineTest, printsOnTheRightStreamAndEndsWithTheRightStatus) {
    const answerCase& c = GetParam();
    commandLine line;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = answerCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), line);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    const auto shows = [](const std::string& text, const std::string& part) {
        return part.empty() ? text.empty() : text.find(part) != std::string::npos;
    };
    EXPECT_TRUE(shows(out, c.outHas)) << "stdout: " << out;
    EXPECT_TRUE(shows(err, c.errHas)) << "stderr: " << err;
}

INSTANTIATE_TEST_SUITE_P(
    cases, answerCommandLineTest,
    ::testing::Values(
        answerCase{"noOptionsGoesOn", {"zuvelo"}, -1, "", ""},
        answerCase{"noArgvAtAllGoesOn", {}, -1, "", ""},
        answerCase{"help", {"zuvelo", "--help"}, 0, "Usage: zuvelo", ""},
        answerCase{"version", {"zuvelo", "--version"}, 0, "zuvelo " ZUVELO_VERSION "\n", ""},
        answerCase{"unknownGivesUsageOnStderr",
                   {"/usr/games/zuvelo", "--fullscreen"},
                   2,
                   "",
                   "zuvelo: unknown option '--fullscreen'\nUsage: zuvelo"},
        answerCase{"errorWinsOverHelp", {"zuvelo", "--help", "--nope"}, 2, "", "'--nope'"}),
    [](const ::testing::TestParamInfo<answerCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Start-up changes into the game's data folder after the parse: the files of a recording are
// taken from where the player stood.
TEST(recordingOptionsTest, takeTheirFileFromThePlayersWorkingFolder) {
    commandLine line;
    std::string error;
    ASSERT_TRUE(parseCommandLine({"--record", "game.zrec"}, line, error)) << error;
    EXPECT_EQ(line.recordFile, (std::filesystem::current_path() / "game.zrec").string());
    EXPECT_EQ(line.replayFile, "");
    ASSERT_TRUE(parseCommandLine({"--replay=/tmp/a.zrec"}, line, error)) << error;
    EXPECT_EQ(line.replayFile, "/tmp/a.zrec");
    EXPECT_FALSE(parseCommandLine({"--replay"}, line, error));
    EXPECT_NE(error.find("needs a value (FILE)"), std::string::npos) << error;
}

}  // namespace

namespace {

// A board game needs a name the board will take, and records itself.
struct boardCase {
    const char* name;
    std::vector<std::string> args;
    bool accepted;
    const char* nameOrError;  // the name taken, or a part of the error
};

class boardOptionsTest : public ::testing::TestWithParam<boardCase> {};

TEST_P(boardOptionsTest, needANameAndGoAloneWithTheirRecording) {
    const boardCase& c = GetParam();
    commandLine line;
    std::string error;
    const bool accepted = parseCommandLine(c.args, line, error);
    ASSERT_EQ(accepted, c.accepted) << error;
    if (c.accepted) {
        EXPECT_EQ(line.boardUrl, "http://127.0.0.1:8080");
        EXPECT_EQ(line.playerName, c.nameOrError);
    } else {
        EXPECT_NE(error.find(c.nameOrError), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, boardOptionsTest,
    ::testing::Values(
        boardCase{
            "boardAndName", {"--board", "http://127.0.0.1:8080", "--name", "ada"}, true, "ada"},
        boardCase{"equalsForms", {"--board=http://127.0.0.1:8080", "--name=Ada L"}, true, "Ada L"},
        boardCase{"boardWithoutName", {"--board", "http://127.0.0.1:8080"}, false, "needs --name"},
        boardCase{"nameWithoutBoard", {"--name", "ada"}, false, "goes with --board"},
        boardCase{
            "emptyName", {"--board", "http://127.0.0.1:8080", "--name="}, false, "needs a value"},
        boardCase{"longName",
                  {"--board", "http://127.0.0.1:8080", "--name", std::string(21, 'n')},
                  false,
                  "longer than 20"},
        boardCase{"controlInName",
                  {"--board", "http://127.0.0.1:8080", "--name", "a\x1b[2J"},
                  false,
                  "control"},
        boardCase{
            "fileAddress", {"--board", "file:///etc/passwd", "--name", "ada"}, false, "http://"},
        boardCase{"withRecord",
                  {"--board", "http://127.0.0.1:8080", "--name", "ada", "--record", "x.zrec"},
                  false,
                  "without --record"},
        boardCase{"withReplay",
                  {"--replay", "x.zrec", "--board", "http://127.0.0.1:8080", "--name", "ada"},
                  false,
                  "without --record"}),
    [](const ::testing::TestParamInfo<boardCase>& info) { return info.param.name; });

// Refused at start: the status of a usage error, before any window or request.
TEST(boardOptionsTest, boardWithoutANameEndsWithStatusTwo) {
    commandLine line;
    const char* argv[] = {"zuvelo", "--board", "http://127.0.0.1:8080"};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(answerCommandLine(3, argv, line), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("--name"), std::string::npos);
}

}  // namespace
