// The game's sine and cosine against the C library on this system: every angle of every table,
// bit for bit, so the game plays the desktop's numbers on any kit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/trig.h"

namespace {

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct way {
    const char* name;
    int count;
    double (*radians)(int);
    double (*game)(int);
    double (*library)(double);
};

double sine(double x) {
    return std::sin(x);
}
double cosine(double x) {
    return std::cos(x);
}

const way ways[] = {
    {"flightSin", trig::flightDegrees, trig::flightRadians, trig::flightSin, sine},
    {"flightCos", trig::flightDegrees, trig::flightRadians, trig::flightCos, cosine},
    {"spreadSin", trig::spreadDegrees, trig::spreadRadians, trig::spreadSin, sine},
    {"spreadCos", trig::spreadDegrees, trig::spreadRadians, trig::spreadCos, cosine},
    {"hopSin", trig::hopFrames, trig::hopRadians, trig::hopSin, sine},
};

class trigTest : public testing::TestWithParam<way> {};

TEST_P(trigTest, givesTheCLibrarysDoubleForEveryAngle) {
    const way w = GetParam();
    for (int at = -1; at <= w.count; ++at) {  // one past each end: the fallback
        const double want = w.library(w.radians(at));
        EXPECT_TRUE(sameBits(w.game(at), want))
            << w.name << "(" << at << ") = " << std::hexfloat << w.game(at) << ", not " << want;
    }
}

INSTANTIATE_TEST_SUITE_P(ways, trigTest, testing::ValuesIn(ways),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
