// The colour cue box: the cue's 600-frame cycle, the shrinking numerals, the count-down sounds
// and the sounds it halts and releases.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/common.h"
#include "app/gameRandom.h"
#include "scenes/que.h"
#include "tests/support/callLog.h"
#include "tests/support/gameFixture.h"
#include "tests/support/wavWriter.h"

namespace {

using testing_support::callsNow;

// The three values are distinct, so the image argument of a logged DrawImageCentered call tells
// which numeral the cue drew.
constexpr int numeral1 = 101;  // stand-in handles: the log shows which numeral is drawn
constexpr int numeral2 = 102;
constexpr int numeral3 = 103;

class queTest : public testing_support::gameTest {
  protected:
    queTest() : gameTest(false) {}
    // The base SetUp runs first so the scratch folder exists. The numeral handles go in after
    // loadShared, so these are the values in place whenever the cue draws. Both count-down wave
    // files are written before any cue is built, because construction loads them (liveSounds rises
    // by two in the destruction test).
    void SetUp() override {
        gameTest::SetUp();
        loadShared();
        countImages[1] = numeral1;
        countImages[2] = numeral2;
        countImages[3] = numeral3;
        std::filesystem::create_directory(dir.file("sound"));
        testing_support::writeToneWav(dir.file("sound/queCount1.wav"), 300);
        testing_support::writeToneWav(dir.file("sound/queCount2.wav"), 300);
    }

    // With n of zero or less this does nothing, which the numeral test relies on when it passes
    // differences.
    static void updateTimes(que& q, int n) {
        for (int i = 0; i < n; ++i) {
            q.update();
        }
    }
};

// Three values are drawn from seed 3 and the generator is reseeded, so the cue's own draws repeat
// them. This holds only if the cue takes one rand() % 6 at construction and one per cycle, with no
// other draw in between.
TEST_F(queTest, cueHoldsForSixHundredUpdatesAndChangesOnTheNext) {
    gameRandom::srand(3);
    const int first = gameRandom::rand() % 6;
    const int second = gameRandom::rand() % 6;
    const int third = gameRandom::rand() % 6;
    gameRandom::srand(3);
    que q(340, 60);
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(q.getCue(), first) << "after " << i << " updates";
        q.update();
    }
    EXPECT_EQ(q.getCue(), first);
    q.update();  // the 601st: a new cue and counter 1
    EXPECT_EQ(q.getCue(), second);
    // The 601st update restarted the count at 1, so 599 more reach 600 of the second cycle, and
    // the next update draws the third cue.
    updateTimes(q, 599);
    EXPECT_EQ(q.getCue(), second);
    q.update();
    EXPECT_EQ(q.getCue(), third);
}

TEST_F(queTest, boxIsFilledWithTheCueColour) {
    que q(340, 60);
    // The box corners are the centre (340, 60) plus and minus 40 on each axis.
    q.draw();  // counter 0: the box alone
    const auto boxes = callsNow("DrawRectangle");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args,
              (std::vector<double>{300, 20, 380, 100, double(cueColors[q.getCue()]), 1}));
    EXPECT_TRUE(callsNow("DrawImageCentered").empty());
}

struct numeralCase {
    int counter;  // after that many updates since construction
    int image;    // 0: no numeral
    double scale;
};

// Each numeral lasts 60 updates and its scale falls by 1/60 per update. Counter 421 shows the 3 at
// 59/60 and 480 shows it at 0. At 510 the 2 is halfway, at 30/60. Counter 601 starts a new cycle
// with no numeral, and 1021 = 600 + 421 repeats the first 3.
TEST_F(queTest, numeralsShrinkOverTheLastHundredEightyFrames) {
    const numeralCase cases[] = {
        {1, 0, 0},
        {420, 0, 0},
        {421, numeral3, 59 / 60.0},
        {480, numeral3, 0},
        {481, numeral2, 59 / 60.0},
        {510, numeral2, 30 / 60.0},
        {540, numeral2, 0},
        {541, numeral1, 59 / 60.0},
        {600, numeral1, 0},
        {601, 0, 0},
        {1021, numeral3, 59 / 60.0},  // the second cycle
    };
    que q(340, 60);
    int updates = 0;
    for (const numeralCase& c : cases) {
        SCOPED_TRACE("counter " + std::to_string(c.counter));
        // Only the difference from the last case is run, so the cases must rise in order.
        updateTimes(q, c.counter - updates);
        updates = c.counter;
        // The log keeps every call since the test began, so the check compares counts before and
        // after this draw.
        const std::size_t before = callsNow("DrawImageCentered").size();
        q.draw();
        const auto numerals = callsNow("DrawImageCentered");
        if (c.image == 0) {
            EXPECT_EQ(numerals.size(), before);
            continue;
        }
        ASSERT_EQ(numerals.size(), before + 1);
        EXPECT_EQ(numerals.back().args,
                  (std::vector<double>{340, 60, c.scale, 0.0, double(c.image), 1, 0}));
    }
}

// The 1200 updates cover two whole cycles, so the second cycle must repeat the first one's sounds.
TEST_F(queTest, soundsStartOnlyAtTheUpdatesReaching481And541And600) {
    que q(340, 60);
    for (int counter = 1; counter <= 1200; ++counter) {
        const std::size_t before = callsNow("StartSound").size();
        q.update();
        const auto starts = callsNow("StartSound");
        // The counter is folded into 1 to 600: update 601 gives 1 and update 1081 gives 481.
        const int cycle = (counter - 1) % 600 + 1;
        SCOPED_TRACE("counter " + std::to_string(cycle));
        if (cycle == 481 || cycle == 541) {
            ASSERT_EQ(starts.size(), before + 1);
            EXPECT_EQ(starts.back().text, "./sound/queCount1.wav");
        } else if (cycle == 600) {
            ASSERT_EQ(starts.size(), before + 1);
            EXPECT_EQ(starts.back().text, "./sound/queCount2.wav");
        } else {
            ASSERT_EQ(starts.size(), before);
        }
    }
}

// After 481 updates only the first count sound has started. Destroying the cue must halt just that
// sound and release both, bringing the live count back to its start.
TEST_F(queTest, destructionHaltsAPlayingSoundAndReleasesBoth) {
    const int before = headless::liveSounds();
    auto q = std::make_unique<que>(340, 60);
    EXPECT_EQ(headless::liveSounds(), before + 2);
    updateTimes(*q, 481);  // countSound1 starts and, on the virtual clock, is still playing
    q.reset();
    const auto halts = callsNow("HaltSound");
    ASSERT_EQ(halts.size(), 1u);  // the closing sound never played: no halt for it
    EXPECT_EQ(halts[0].text, "./sound/queCount1.wav");
    EXPECT_EQ(headless::liveSounds(), before);
}

}  // namespace
