// The fit of the 800 x 600 drawing screen into windows of other sizes and resolutions, and the
// mapping of mouse positions through it, checked as pure arithmetic.
#include "platform/sdl/viewFit.h"

#include <gtest/gtest.h>

namespace sdl_tests {
namespace {

using sdlkit::fitScreen;

struct fitCase {
    int drawableW, drawableH;
    int x, y, w, h;
    bool smooth;
};

TEST(viewFit, LargestPictureOfTheSameAspectCentredWithBars) {
    const fitCase cases[] = {
        {800, 600, 0, 0, 800, 600, false},       // as drawn
        {1600, 1200, 0, 0, 1600, 1200, false},   // twice, exact
        {1000, 600, 100, 0, 800, 600, false},    // bars left and right
        {800, 700, 0, 50, 800, 600, false},      // bars above and below
        {1920, 1080, 240, 0, 1440, 1080, true},  // 1.8 times: smooth
        {1600, 1000, 133, 0, 1333, 1000, true},  // not a whole scale although 1 would fit
        {400, 300, 0, 0, 400, 300, true},        // smaller than drawn
        {2400, 1800, 0, 0, 2400, 1800, false},   // three times
    };
    for (const fitCase& c : cases) {
        const auto fit = fitScreen(800, 600, c.drawableW, c.drawableH);
        const std::string size = std::to_string(c.drawableW) + "x" + std::to_string(c.drawableH);
        EXPECT_EQ(fit.x, c.x) << size;
        EXPECT_EQ(fit.y, c.y) << size;
        EXPECT_EQ(fit.w, c.w) << size;
        EXPECT_EQ(fit.h, c.h) << size;
        EXPECT_EQ(fit.smooth, c.smooth) << size;
    }
}

struct mapCase {
    int windowW, windowH, drawableW, drawableH;
    int wx, wy;  // a point in window coordinates
    int sx, sy;  // the screen pixel under it
};

TEST(viewFit, WindowPointsMapToScreenPixelsAndBack) {
    const mapCase cases[] = {
        {800, 600, 800, 600, 0, 0, 0, 0},
        {800, 600, 800, 600, 799, 599, 799, 599},
        {1600, 1200, 1600, 1200, 1, 1, 0, 0},
        {1600, 1200, 1600, 1200, 2, 3, 1, 1},
        {1600, 1200, 1600, 1200, 1599, 1199, 799, 599},
        {1000, 600, 1000, 600, 99, 0, -1, 0},  // on the left bar
        {1000, 600, 1000, 600, 100, 0, 0, 0},
        {1000, 600, 1000, 600, 899, 599, 799, 599},
        {1000, 600, 1000, 600, 900, 10, 800, 10},  // on the right bar
        {1920, 1080, 1920, 1080, 239, 0, -1, 0},
        {1920, 1080, 1920, 1080, 240, 0, 0, 0},
        {1920, 1080, 1920, 1080, 960, 540, 400, 300},
        {1920, 1080, 1920, 1080, 1679, 1079, 799, 599},
        {800, 600, 1600, 1200, 0, 0, 0, 0},  // HiDPI: twice the pixels of the window's units
        {800, 600, 1600, 1200, 400, 300, 400, 300},
        {800, 600, 1600, 1200, 799, 599, 799, 599},
        {1000, 600, 2000, 1200, 99, 300, -1, 300},
        {1000, 600, 2000, 1200, 100, 300, 0, 300},
    };
    for (const mapCase& c : cases) {
        const auto fit = fitScreen(800, 600, c.drawableW, c.drawableH);
        int sx = 0, sy = 0;
        sdlkit::windowToScreen(fit, 800, 600, c.windowW, c.windowH, c.drawableW, c.drawableH, c.wx,
                               c.wy, &sx, &sy);
        const std::string where = std::to_string(c.windowW) + "x" + std::to_string(c.windowH) +
                                  " at " + std::to_string(c.wx) + "," + std::to_string(c.wy);
        EXPECT_EQ(sx, c.sx) << where;
        EXPECT_EQ(sy, c.sy) << where;

        // Back: the window point over that pixel's centre lies over the same pixel.
        int wx = 0, wy = 0;
        sdlkit::screenToWindow(fit, 800, 600, c.windowW, c.windowH, c.drawableW, c.drawableH, c.sx,
                               c.sy, &wx, &wy);
        sdlkit::windowToScreen(fit, 800, 600, c.windowW, c.windowH, c.drawableW, c.drawableH, wx,
                               wy, &sx, &sy);
        EXPECT_EQ(sx, c.sx) << where << " and back";
        EXPECT_EQ(sy, c.sy) << where << " and back";
    }
}

}  // namespace
}  // namespace sdl_tests
