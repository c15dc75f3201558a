// The game's generator against the C library's own rand on this system: the same numbers for
// every seed that matters (0, small, the largest, those past 2^31 that read as negative) and over
// a long run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/gameRandom.h"

namespace {

constexpr unsigned seeds[] = {0u,          1u,          2u,          12345u,
                              4242u,       127773u,     2147483646u, 2147483647u,
                              2147483648u, 3000000000u, 4294967295u, 1765915345u};

class gameRandomTest : public testing::TestWithParam<unsigned> {};

TEST_P(gameRandomTest, drawsTheCLibrarysNumbers) {
    const unsigned seed = GetParam();
    std::srand(seed);
    gameRandom::srand(seed);
    for (int i = 0; i < 100'000; ++i) {
        ASSERT_EQ(gameRandom::rand(), std::rand()) << "seed " << seed << ", draw " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(seeds, gameRandomTest, testing::ValuesIn(seeds));

TEST(gameRandomLongRunTest, staysWithTheCLibraryForTenMillionDraws) {
    std::srand(4242);
    gameRandom::srand(4242);
    int differing = 0;
    for (int i = 0; i < 10'000'000; ++i) {
        differing += gameRandom::rand() != std::rand() ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(gameRandom::randMax, RAND_MAX);
}

}  // namespace
