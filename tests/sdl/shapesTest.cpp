// Shapes drawn by the SDL kit, checked pixel by pixel on the drawing screen: which pixels a
// rectangle, a disc and a triangle cover, exactly.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/sdl/sdlFixture.h"

namespace sdl_tests {
namespace {

const Color white = 0xFFFFFF;

class shapesTest : public sdlKitTest {
  protected:
    // Every pixel of the screen is white exactly where covered says, black elsewhere.
    void expectCovered(const std::function<bool(int, int)>& covered, const std::string& what) {
        const auto& px = screen();
        int wrong = 0;
        std::string first;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const bool lit = px[static_cast<std::size_t>(y) * 800 + x] == opaque(white);
                if (lit != covered(x, y) && wrong++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << what << ": first wrong pixel " << first;
    }
};

TEST_F(shapesTest, RGBColorPacksAndClampsChannels) {
    EXPECT_EQ(RGBColor(255, 0, 0), 0xFF0000u);
    EXPECT_EQ(RGBColor(1, 2, 3), 0x010203u);
    EXPECT_EQ(RGBColor(300, -5, 128), 0xFF0080u);
}

TEST_F(shapesTest, RectangleCoversX1UpToButNotX2) {
    struct box {
        int x1, y1, x2, y2;
    };
    // Corners in order, swapped, one pixel wide, touching the screen's edges, and empty; the
    // whole screen (which the kit fills by clearing), beyond it, and one column short of it;
    // bands across the whole width, drawn over a white screen left by the case before, where
    // ClearFrame's black must still show above and below.
    const box cases[] = {{10, 20, 30, 25},    {30, 25, 10, 20},     {100, 100, 101, 101},
                         {-5, -5, 3, 2},      {795, 590, 805, 610}, {50, 50, 50, 80},
                         {0, 0, 800, 600},    {800, 600, -9, -9},   {0, 0, 799, 600},
                         {0, 0, 800, 600},    {0, 100, 800, 600},   {0, 0, 800, 600},
                         {-9, 200, 810, 300}, {0, 0, 800, 600},     {0, -10, 800, 1}};
    for (const box& b : cases) {
        ClearFrame();
        DrawRectangle(b.x1, b.y1, b.x2, b.y2, white, 1);
        const int left = std::min(b.x1, b.x2), right = std::max(b.x1, b.x2);
        const int top = std::min(b.y1, b.y2), bottom = std::max(b.y1, b.y2);
        expectCovered(
            [&](int x, int y) { return x >= left && x < right && y >= top && y < bottom; },
            "box " + std::to_string(b.x1) + "," + std::to_string(b.y1) + " to " +
                std::to_string(b.x2) + "," + std::to_string(b.y2));
    }
}

TEST_F(shapesTest, DiscCoversPixelsWithinHalfAPixelOfTheRadius) {
    for (int r : {0, 1, 2, 7, 40}) {
        ClearFrame();
        DrawDisc(300, 200, r, white, 1);
        expectCovered(
            [r](int x, int y) {
                return (x - 300) * (x - 300) + (y - 200) * (y - 200) <= r * r + r;
            },
            "radius " + std::to_string(r));
    }
}

TEST_F(shapesTest, DiscOfNegativeRadiusDrawsNothing) {
    DrawDisc(300, 200, -1, white, 1);
    expectCovered([](int, int) { return false; }, "radius -1");
}

TEST_F(shapesTest, DiscOutlineIsTheRingOutsideTheSmallerDisc) {
    DrawDisc(50, 60, 9, white, 0);
    expectCovered(
        [](int x, int y) {
            const int d2 = (x - 50) * (x - 50) + (y - 60) * (y - 60);
            return d2 <= 81 + 9 && d2 > 64 + 8;
        },
        "ring of radius 9");
}

TEST_F(shapesTest, TriangleFillsTheSamePixelsInEitherWinding) {
    DrawTri(100, 100, 300, 150, 150, 400, white, 1);
    const auto clockwise = screen();
    ClearFrame();
    DrawTri(100, 100, 150, 400, 300, 150, white, 1);
    EXPECT_EQ(screen(), clockwise);

    EXPECT_EQ(pixel(180, 200), opaque(white));  // inside
    EXPECT_EQ(pixel(99, 100), black);           // beyond each vertex
    EXPECT_EQ(pixel(301, 150), black);
    EXPECT_EQ(pixel(150, 401), black);
    EXPECT_EQ(pixel(280, 300), black);  // beyond the long edge
}

TEST_F(shapesTest, TriangleCoversPixelCentresInside) {
    // A right triangle whose legs lie on pixel edges: pixel (x, y) has its centre inside when
    // (x + 0.5) + (y + 0.5) < 200 + 100 + 100 with x >= 100 and y >= 100.
    DrawTri(100, 100, 300, 100, 100, 300, white, 1);
    expectCovered([](int x, int y) { return x >= 100 && y >= 100 && x + y + 1 < 400; },
                  "right triangle");
}

}  // namespace
}  // namespace sdl_tests
