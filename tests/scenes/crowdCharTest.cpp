// The crowd figures: the random cycle length, the hop over the last 30 frames of each cycle and
// where the figure is drawn.
#include "app/gameRandom.h"
#include "scenes/crowdChar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "app/common.h"
#include "platform/headless/headless.h"

namespace {

// The hop after each of two whole cycles of updates.
std::vector<int> hopsOverTwoCycles(crowdChar& figure) {
    std::vector<int> hops;
    for (int i = 0; i < 2 * figure.getPeriod(); ++i) {
        figure.update();
        hops.push_back(figure.getHop());
    }
    return hops;
}

TEST(crowdCharTest, everyPeriodHopsOnceOverItsLastThirtyFramesPeakingAtTenHalfway) {
    gameRandom::srand(12345);
    std::set<int> periods;
    for (int figureNo = 0; figureNo < 300; ++figureNo) {
        crowdChar figure;
        figure.init(100, 550);
        const int period = figure.getPeriod();
        periods.insert(period);
        ASSERT_GE(period, 30);
        ASSERT_LE(period, 59);

        const std::vector<int> hops = hopsOverTwoCycles(figure);
        SCOPED_TRACE(::testing::Message() << "period " << period);
        const int still = period - 30;
        for (int i = 0; i < still; ++i) {
            ASSERT_EQ(hops[i], 0) << "update " << i + 1;
        }
        EXPECT_GT(hops[still], 0);        // the hop starts in the first frame after the pause
        EXPECT_EQ(hops[still + 14], 10);  // k = 15: halfway, at the top
        EXPECT_EQ(hops[period - 1], 0);   // k = 30: back on the ground
        EXPECT_EQ(*std::max_element(hops.begin(), hops.end()), 10);
        EXPECT_GE(*std::min_element(hops.begin(), hops.end()), 0);
        // The cycle starts again from the beginning.
        EXPECT_TRUE(std::equal(hops.begin(), hops.begin() + period, hops.begin() + period));
    }
    // The draws cover both ends, the figure that never stands still included.
    EXPECT_EQ(*periods.begin(), 30);
    EXPECT_EQ(*periods.rbegin(), 59);
}

TEST(crowdCharTest, drawsTheCrowdPictureLiftedByTheHop) {
    headless::reset();
    gameRandom::srand(12345);
    crowdImage = 42;
    crowdChar figure;
    figure.init(321, 540);
    for (int i = 0; i < figure.getPeriod() - 15; ++i) {
        figure.update();
    }
    figure.draw();
    const std::vector<headless::call>& calls = headless::currentFrameCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "DrawImageCentered");
    EXPECT_EQ(calls[0].args, (std::vector<double>{321, 530, 1.0, 0.0, 42, 1, 0}));
    crowdImage = -1;
}

}  // namespace
