// The page's sine and cosine against the desktop's C library: every angle of every table, bit for
// bit, in the page's own build. The page's C library gives other last bits for some of these, so
// this is what keeps a game the same game on both kits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/trig.h"
#include "desktopTrig.h"

namespace {

struct way {
    const char* name;
    int count;
    const std::uint64_t* desktop;
    double (*game)(int);
};

const way ways[] = {
    {"flightSin", trig::flightDegrees, desktop_trig::flightSin, trig::flightSin},
    {"flightCos", trig::flightDegrees, desktop_trig::flightCos, trig::flightCos},
    {"spreadSin", trig::spreadDegrees, desktop_trig::spreadSin, trig::spreadSin},
    {"spreadCos", trig::spreadDegrees, desktop_trig::spreadCos, trig::spreadCos},
    {"hopSin", trig::hopFrames, desktop_trig::hopSin, trig::hopSin},
};

class webTrigTest : public testing::TestWithParam<way> {};

TEST_P(webTrigTest, givesTheDesktopsDoubleForEveryAngle) {
    const way w = GetParam();
    for (int at = 0; at < w.count; ++at) {
        const double value = w.game(at);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        double want = 0;
        std::memcpy(&want, &w.desktop[at], sizeof want);
        EXPECT_EQ(bits, w.desktop[at])
            << w.name << "(" << at << ") = " << std::hexfloat << value << ", not " << want;
    }
}

INSTANTIATE_TEST_SUITE_P(ways, webTrigTest, testing::ValuesIn(ways),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
