// The high-score file when the program is killed outright (SIGKILL: no destructors, no stdio
// flush) at each step of a save, and just after one: the file holds the old table or the new,
// never a mix or an empty file, and the next run loads it and saves over it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "scenes/hiScore.h"
#include "tests/scenes/hiScoreFiles.h"
#include "tests/support/scratchDir.h"

namespace {

using table = std::array<int, 6>;
using hiScoreTesting::strayFiles;
using saveStep = hiScoreSeam::saveStep;

const table oldTable = {50, 40, 30, 20, 10, 0};
const table newTable = {60, 50, 40, 30, 20, 0};

std::vector<char> fileBytes() {
    std::ifstream in(hiScoreFile, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

table loaded() {
    table scores;
    hiScore().load(scores.data());
    return scores;
}

// Saves the new table and is killed at the given step, or just after the save when none.
void saveKilledAt(std::optional<saveStep> step) {
    hiScoreSeam::setStepHook([step](saveStep s) {
        if (step && s == *step) {
            kill(getpid(), SIGKILL);
        }
        return true;
    });
    hiScore().save(newTable.data());
    kill(getpid(), SIGKILL);
}

struct killCase {
    const char* name;
    std::optional<saveStep> step;
    const table& survivor;
};

void PrintTo(const killCase& c, std::ostream* os) {
    *os << c.name;
}

class hiScoreKillTest : public ::testing::TestWithParam<killCase> {
  protected:
    void TearDown() override { hiScoreSeam::setStepHook({}); }
    testing_support::scratchDir dir{false};
};

TEST_P(hiScoreKillTest, leavesTheOldTableOrTheNewWholeForTheNextRun) {
    const killCase c = GetParam();
    hiScore().save(oldTable.data());
    const std::vector<char> oldBytes = fileBytes();
    ASSERT_EQ(oldBytes.size(), 20u);

    EXPECT_EXIT(saveKilledAt(c.step), ::testing::KilledBySignal(SIGKILL), "");

    EXPECT_EQ(fileBytes().size(), 20u);
    EXPECT_EQ(loaded(), c.survivor);
    // Whatever the killed run left beside the file does not stand in the way of the next save,
    // which clears it away.
    const table later = {70, 60, 50, 40, 30, 0};
    hiScore().save(later.data());
    EXPECT_EQ(loaded(), later);
    EXPECT_EQ(strayFiles(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(steps, hiScoreKillTest,
                         ::testing::Values(killCase{"atOpen", saveStep::open, oldTable},
                                           killCase{"atWrite", saveStep::write, oldTable},
                                           killCase{"atFlush", saveStep::flush, oldTable},
                                           killCase{"atSync", saveStep::sync, oldTable},
                                           killCase{"atClose", saveStep::close, oldTable},
                                           killCase{"atRename", saveStep::rename, oldTable},
                                           killCase{"afterTheSave", std::nullopt, newTable}),
                         [](const ::testing::TestParamInfo<killCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
