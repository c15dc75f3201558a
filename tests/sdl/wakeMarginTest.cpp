// How early the kit's wait wakes from its sleep: enough to cover nearly every recent late wake,
// not the rare outlier, within its bounds, and following the machine as it gets busier or quieter.
#include "platform/sdl/wakeMargin.h"

#include <gtest/gtest.h>

#include <vector>

namespace sdl_tests {
namespace {

using sdlkit::wakeMargin;

struct marginCase {
    const char* what;
    std::vector<std::pair<double, int>> wakes;  // lateness in ms, how many times in a row
    double expected;
};

TEST(wakeMargin, CoversNearlyEveryRecentWake) {
    constexpr int outliers = static_cast<int>(wakeMargin::uncovered);
    const marginCase cases[] = {
        {"nothing seen yet", {}, wakeMargin::firstMs},
        {"a first wake, however early", {{0.07, 1}}, 0.07},
        {"steady wakes", {{0.06, 200}}, 0.06},
        {"a few outliers among many are left out", {{0.06, 200}, {0.4, outliers}}, 0.06},
        {"one more are not", {{0.06, 200}, {0.4, outliers + 1}}, 0.4},
        {"a busier spell widens it", {{0.06, 100}, {0.3, 20}}, 0.3},
        {"and once forgotten it narrows again", {{0.3, 20}, {0.06, 128}}, 0.06},
        {"no narrower than the least", {{0.0, 50}}, wakeMargin::leastMs},
        {"a sleep ended early by a signal counts as on time", {{-3.0, 50}}, wakeMargin::leastMs},
        {"no wider than the most", {{30.0, 50}}, wakeMargin::mostMs},
    };
    for (const marginCase& c : cases) {
        wakeMargin margin;
        for (auto [late, times] : c.wakes) {
            for (int i = 0; i < times; ++i) {
                margin.note(late);
            }
        }
        EXPECT_DOUBLE_EQ(margin.ms(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace sdl_tests
