// The command line as both programs read it: how an option takes its value, which mistakes are
// refused with what one-line message, and a usage of our own words.
#include "rules/commandLine.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace {

// An app with one flag and one option with a value, as either program may hold them.
struct smallLine {
    CLI::App app;
    bool help = false;
    // Starts as "(none)", so an accepted case that never reached the callback would fail against
    // its expected value instead of matching an empty string.
    std::string into = "(none)";
    // Each case builds a fresh smallLine, so nothing parsed by one case leaks into the next.
    smallLine() {
        // The expected usage below puts every description at column 16: "  --into FILE" is 13
        // characters and is padded with three spaces.
        shapeApp(app, "Usage: small [OPTION]...\n\n", 16);
        addFlagOption(app, "--help", "help", help);
        addValueOption(app, "--into", "FILE", "write into FILE", [this](const std::string& v) {
            into = v;
            // A false return makes parseOptions refuse the line, and the "refused" case expects
            // the same "needs a value (FILE)" message as an empty value.
            return v != "refused";
        });
    }
};

struct valueCase {
    const char* name;
    std::vector<std::string> args;
    bool accepted;
    // For an accepted case, the value into must end up holding; otherwise a piece of text the
    // error must contain.
    const char* valueOrError;
};

class valueOptionTest : public ::testing::TestWithParam<valueCase> {};

TEST_P(valueOptionTest, takesTheValueOrSaysItIsMissing) {
    const valueCase& c = GetParam();
    smallLine line;
    std::string error;
    ASSERT_EQ(parseOptions(line.app, c.args, error), c.accepted) << error;
    if (c.accepted) {
        EXPECT_EQ(line.into, c.valueOrError);
    } else {
        EXPECT_NE(error.find(c.valueOrError), std::string::npos) << error;
        // Each refusal message has to fit on a single line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    }
}

// The cases show that the word after --into is taken as its value even when it looks like an
// option or is "--". An empty value after "=" is refused rather than filled from the next
// argument.
INSTANTIATE_TEST_SUITE_P(
    cases, valueOptionTest,
    ::testing::Values(valueCase{"spaced", {"--into", "a.rec"}, true, "a.rec"},
                      valueCase{"equals", {"--into=a.rec"}, true, "a.rec"},
                      valueCase{"lastWins", {"--into", "a", "--into=b"}, true, "b"},
                      valueCase{"emptyAfterEquals", {"--into="}, false, "needs a value (FILE)"},
                      valueCase{"emptyAfterEqualsBeforeMore",
                                {"--into=", "--help"},
                                false,
                                "option --into needs a value (FILE)"},
                      valueCase{"emptySpaced", {"--into", ""}, false, "needs a value (FILE)"},
                      valueCase{"refused", {"--into", "refused"}, false, "needs a value (FILE)"},
                      valueCase{"valueLooksLikeAnOption", {"--into", "--help"}, true, "--help"},
                      valueCase{
                          "valueLooksLikeAFlagWithAValue", {"--into", "--help="}, true, "--help="},
                      valueCase{"valueIsTheSeparator", {"--into", "--"}, true, "--"},
                      valueCase{"beforeAnother", {"--into", "x", "--help"}, true, "x"},
                      valueCase{"missing", {"--help", "--into"}, false, "needs a value (FILE)"},
                      valueCase{"flagWithAValue", {"--help=true"}, false, "takes no value"},
                      valueCase{"flagWithAnEmptyValue", {"--help="}, false, "takes no value"},
                      valueCase{"unknown", {"--onto", "x"}, false, "unknown option '--onto'"},
                      valueCase{"short", {"-i"}, false, "unknown option '-i'"},
                      valueCase{"separator", {"--", "x"}, false, "unknown option '--'"},
                      valueCase{"word", {"into"}, false, "unknown option 'into'"}),
    [](const ::testing::TestParamInfo<valueCase>& info) { return info.param.name; });

TEST(usageTest, isTheHeadThenAnOptionALineInItsColumn) {
    smallLine line;
    // This checks the whole usage text exactly: the head given to shapeApp, then "Options:", then
    // one line per option in the order they were added.
    EXPECT_EQ(line.app.help(),
              "Usage: small [OPTION]...\n\nOptions:\n"
              "  --help        help\n"
              "  --into FILE   write into FILE\n");
}

}  // namespace
