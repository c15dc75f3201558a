// The web kit's drawing read back from the page's canvas (discs are the contract suite's): boxes
// cover exactly the pixels the kit header promises, pictures land where the other kits put them,
// and text is drawn unsmoothed in its cell.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/platform.h"
#include "tests/support/pngWriter.h"

extern "C" Color webTestPixel(int x, int y);

namespace {

const Color black = 0;
const Color red = 0xFF0000;
const Color white = 0xFFFFFF;

class webPixelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetScreenSize(800, 600, 32, 60);
        ASSERT_EQ(PlatformInit(), 0);
    }
    void TearDown() override { PlatformEnd(); }

    // Pixels of the box x0 <= x < x1, y0 <= y < y1 (every step-th of them along each side) whose
    // colour is not the one expected.
    static int misses(int x0, int y0, int x1, int y1, const std::function<Color(int, int)>& want,
                      int step = 1) {
        int wrong = 0;
        for (int y = y0; y < y1; y += step) {
            for (int x = x0; x < x1; x += step) {
                wrong += webTestPixel(x, y) != want(x, y) ? 1 : 0;
            }
        }
        return wrong;
    }
};

TEST_F(webPixelsTest, BoxesCoverExactlyTheirPixels) {
    using inside = std::function<bool(int, int)>;
    const struct {
        const char* name;
        std::function<void()> draw;
        inside covers;
    } cases[] = {
        {"box", [] { DrawRectangle(10, 10, 14, 13, red, 1); },
         [](int x, int y) { return 10 <= x && x < 14 && 10 <= y && y < 13; }},
        {"box, corners swapped", [] { DrawRectangle(14, 13, 10, 10, red, 1); },
         [](int x, int y) { return 10 <= x && x < 14 && 10 <= y && y < 13; }},
        {"box outline", [] { DrawRectangle(10, 10, 16, 15, red, 0); },
         [](int x, int y) {
             const bool in = 10 <= x && x < 16 && 10 <= y && y < 15;
             return in && (x == 10 || x == 15 || y == 10 || y == 14);
         }},
    };
    for (const auto& c : cases) {
        ClearFrame();
        c.draw();
        EXPECT_EQ(misses(0, 0, 40, 40, [&](int x, int y) { return c.covers(x, y) ? red : black; }),
                  0)
            << c.name;
    }
}

TEST_F(webPixelsTest, PicturesLandWhereTheOtherKitsPutThem) {
    // An odd width centres on the middle column; an even one has one more column left of x.
    const struct {
        int width;
        int height;
        int left;
        int top;
    } cases[] = {{3, 2, 99, 99}, {4, 3, 98, 99}, {5, 5, 98, 98}};
    for (const auto& c : cases) {
        const std::string file = "/tmp/solid" + std::to_string(c.width) + ".png";
        ASSERT_TRUE(testing_support::writeSolidPng(file, c.width, c.height, 0xFF0000FFu));
        const int picture = LoadImageFile(file.c_str(), 0);
        ASSERT_NE(picture, -1);
        ClearFrame();
        EXPECT_EQ(DrawImageCentered(100, 100, 1.0, 0.0, picture, 1, 0), 0);
        EXPECT_EQ(misses(90, 90, 110, 110,
                         [&](int x, int y) {
                             const bool in = c.left <= x && x < c.left + c.width && c.top <= y &&
                                             y < c.top + c.height;
                             return in ? red : black;
                         }),
                  0)
            << c.width << " x " << c.height;
        ClearFrame();
        EXPECT_EQ(DrawImageFourCorners(0, 0, 800, 0, 800, 600, 0, 600, picture, 1), 0);
        EXPECT_EQ(misses(
                      0, 0, 800, 600, [](int, int) { return red; }, 7),
                  0)
            << "stretched";
        EXPECT_EQ(misses(799, 0, 800, 600, [](int, int) { return red; }), 0) << "right edge";
        EXPECT_EQ(misses(0, 599, 800, 600, [](int, int) { return red; }), 0) << "bottom edge";
        ReleaseImage(picture, 0);
    }
}

TEST_F(webPixelsTest, TextIsUnsmoothedAndInsideItsCell) {
    constexpr int cell = 40;
    const int font = CreateFontToHandle(nullptr, cell, 3, -1, -1, -1, 0, -1, -1);
    ASSERT_NE(font, -1);
    ClearFrame();
    ASSERT_EQ(DrawTextFontFormat(100, 100, white, font, "%d", 8), 0);
    int lit = 0;
    int between = 0;
    for (int y = 80; y < 100 + cell + 20; ++y) {
        for (int x = 90; x < 160; ++x) {
            const Color c = webTestPixel(x, y);
            lit += c == white ? 1 : 0;
            between += c != white && c != black ? 1 : 0;
            if (c != black) {
                EXPECT_TRUE(y >= 100 && y < 100 + cell) << "lit outside the cell at y " << y;
            }
        }
    }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(between, 0);  // each pixel in or out
}

}  // namespace
