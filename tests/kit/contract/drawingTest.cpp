// What every kit that keeps pixels draws: discs cover the same pixels everywhere, and a picture
// with a larger source beside it is drawn from that source when it is shown larger than itself.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/kit/contract/kitContract.h"
#include "tests/support/pngWriter.h"

namespace contract {
namespace {

const Color red = 0xFF0000;
const Color black = 0;

class drawingTest : public kitContract {
  protected:
    void SetUp() override {
        kitContract::SetUp();
        std::vector<Color> probe;
        if (!screenPixels(0, 0, 1, 1, probe)) {
            GTEST_SKIP() << "this kit keeps no pixels";
        }
    }
    // Pixels of the box x0 <= x < x0 + w, y0 <= y < y0 + h whose colour is not the one wanted.
    static int misses(int x0, int y0, int w, int h, const std::function<Color(int, int)>& want) {
        std::vector<Color> got;
        EXPECT_TRUE(screenPixels(x0, y0, w, h, got));
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                wrong += got[static_cast<std::size_t>(y * w + x)] != want(x0 + x, y0 + y) ? 1 : 0;
            }
        }
        return wrong;
    }
};

int squared(int v) {
    return v * v;
}

TEST_F(drawingTest, DiscsCoverThePixelsWithinHalfAPixelOfTheirRadiusWithNoSpurs) {
    const struct {
        int r;
        int fill;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {6, 1}, {30, 1}, {-1, 1}, {1, 0}, {6, 0}, {30, 0}};
    constexpr int cx = 50;
    constexpr int cy = 50;
    for (const auto& c : cases) {
        ClearFrame();
        DrawDisc(cx, cy, c.r, red, c.fill);
        // The pixel centres within r + 1/2 of the centre (and for an outline, not within r - 1/2).
        auto within = [](int d2, int r) { return r >= 0 && d2 <= r * r + r; };
        const auto want = [&](int x, int y) {
            const int d2 = squared(x - cx) + squared(y - cy);
            const bool in = within(d2, c.r) && (c.fill != 0 || c.r == 0 || !within(d2, c.r - 1));
            return in ? red : black;
        };
        const std::string what = "radius " + std::to_string(c.r) + (c.fill ? "" : " outline");
        EXPECT_EQ(misses(0, 0, 100, 100, want), 0) << what;
        if (c.r < 1) {
            continue;
        }
        // The row at the very top and the column at the very right are no lone pixel.
        std::vector<Color> top;
        std::vector<Color> right;
        ASSERT_TRUE(screenPixels(cx - c.r, cy - c.r, 2 * c.r + 1, 1, top));
        ASSERT_TRUE(screenPixels(cx + c.r, cy - c.r, 1, 2 * c.r + 1, right));
        EXPECT_GE(std::count(top.begin(), top.end(), red), 3) << what << ": top row";
        EXPECT_GE(std::count(right.begin(), right.end(), red), 3) << what << ": right column";
    }
}

// rgba bytes of a w x h picture whose pixel (x, y) is colour(x, y), opaque.
std::vector<std::uint8_t> pictureOf(int w, int h, const std::function<Color(int, int)>& colour) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color c = colour(x, y);
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                         static_cast<std::uint8_t>(c), 255});
        }
    }
    return rgba;
}

TEST_F(drawingTest, APictureShownLargerThanItselfIsDrawnFromItsLargeSource) {
    // A 2 x 2 picture of four colours, and its large source, 5 times its size, of stripes that
    // no smoothing of the small one could give.
    const Color quarters[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const auto small = [&](int x, int y) { return quarters[y * 2 + x]; };
    const auto stripes = [](int x, int) { return x % 2 == 0 ? Color{0xFFFF00} : Color{0x00FFFF}; };
    std::filesystem::create_directories(dir.file("pic/large"));
    const std::string file = dir.file("pic/quarters.png");
    ASSERT_TRUE(testing_support::writePng(file, 2, 2, pictureOf(2, 2, small)));
    ASSERT_TRUE(testing_support::writePng(dir.file("pic/large/quarters.png"), 10, 10,
                                          pictureOf(10, 10, stripes)));
    const int picture = LoadImageFile(file.c_str(), 0);
    ASSERT_NE(picture, -1);
    int w = 0;
    int h = 0;
    ASSERT_EQ(QueryImageSize(picture, &w, &h), 0);
    EXPECT_EQ(w * 100 + h, 202) << "the picture's own size, whatever its large source";

    const struct {
        double scale;
        int side;
        std::function<Color(int, int)> colour;
    } cases[] = {{5.0, 10, stripes}, {1.0, 2, small}};
    for (const auto& c : cases) {
        ClearFrame();
        ASSERT_EQ(DrawImageCentered(100, 100, c.scale, 0.0, picture, 1, 0), 0);
        const int left = 100 - c.side / 2;
        EXPECT_EQ(misses(left - 2, left - 2, c.side + 4, c.side + 4,
                         [&](int x, int y) {
                             const bool in =
                                 x >= left && y >= left && x < left + c.side && y < left + c.side;
                             return in ? c.colour(x - left, y - left) : black;
                         }),
                  0)
            << "scale " << c.scale;
    }
    ReleaseImage(picture, 0);
}

}  // namespace
}  // namespace contract
