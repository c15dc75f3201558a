// Pictures in the SDL kit: which files load, and where a drawn picture lands on the drawing
// screen when it is scaled, turned, mirrored, blended or stretched over four corners.
#include <gtest/gtest.h>

#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "tests/sdl/sdlFixture.h"
#include "tests/support/pngWriter.h"

namespace sdl_tests {
namespace {

constexpr std::uint32_t red = 0xFFFF0000u;
constexpr std::uint32_t green = 0xFF00FF00u;
constexpr std::uint32_t blue = 0xFF0000FFu;
constexpr std::uint32_t white = 0xFFFFFFFFu;

// One RGBA pixel of a fixture picture, from 0xAARRGGBB.
void put(std::vector<std::uint8_t>& rgba, std::uint32_t argb) {
    rgba.insert(rgba.end(),
                {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                 static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)});
}

class picturesTest : public sdlKitTest {
  protected:
    // Writes a picture of the given 0xAARRGGBB pixels (rows top first) and loads it.
    int load(int width, int height, const std::vector<std::uint32_t>& argb) {
        std::vector<std::uint8_t> rgba;
        for (std::uint32_t p : argb) {
            put(rgba, p);
        }
        const std::string path = dir.file("fixture" + std::to_string(fixtures++) + ".png");
        EXPECT_TRUE(testing_support::writePng(path, width, height, rgba));
        const int image = LoadImageFile(path.c_str(), 0);
        EXPECT_NE(image, -1);
        return image;
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir.file(name), std::ios::binary) << bytes;
    }
    int fixtures = 0;
};

TEST_F(picturesTest, LoadsAPngWithItsSize) {
    const int image = load(3, 2, std::vector<std::uint32_t>(6, red));
    int w = 0, h = 0;
    EXPECT_EQ(QueryImageSize(image, &w, &h), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
}

TEST_F(picturesTest, RefusesFilesThatAreNotSmallEnoughPngs) {
    ASSERT_TRUE(testing_support::writeSolidPng(dir.file("good.png"), 4, 4, 0xFF0000FFu));
    std::ifstream in(dir.file("good.png"), std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), {});
    writeFile("truncated.png", png.substr(0, png.size() / 2));
    writeFile("text.png", "not a picture at all\n");
    ASSERT_TRUE(testing_support::writeSolidPng(dir.file("wide.png"), 9000, 10, 0xFF0000FFu));
    for (const char* name : {"truncated.png", "text.png", "missing.png", "wide.png"}) {
        EXPECT_EQ(LoadImageFile(dir.file(name).c_str(), 0), -1) << name;
    }
}

TEST_F(picturesTest, ReleasedAndInvalidHandlesDoNothing) {
    const int image = load(1, 1, {red});
    EXPECT_EQ(ReleaseImage(image), 0);
    int w = 7, h = 7;
    for (int stale : {image, -1, 12345}) {
        EXPECT_EQ(QueryImageSize(stale, &w, &h), -1);
        EXPECT_EQ(DrawImageCentered(400, 300, 1.0, 0.0, stale, 1, 0), -1);
        EXPECT_EQ(ReleaseImage(stale), -1);
    }
    EXPECT_EQ(w, 7);
    EXPECT_EQ(pixel(400, 300), black);
    const int fresh = load(1, 1, {red});
    EXPECT_NE(fresh, image);  // a new picture never takes an old handle
}

// The frame is handed to the renderer only when it is shown: a picture released, or every
// picture released, after it was drawn must still be on the frame.
TEST_F(picturesTest, APictureReleasedAfterDrawingStaysOnTheFrame) {
    for (bool all : {false, true}) {
        ClearFrame();
        const int image = load(1, 1, {red});
        DrawImageCentered(400, 300, 1.0, 0.0, image, 1, 0);
        EXPECT_EQ(all ? ReleaseAllImages(0) : ReleaseImage(image), 0);
        EXPECT_EQ(pixel(400, 300), red) << (all ? "all released" : "one released");
    }
}

TEST_F(picturesTest, TurnedClockwiseAndScaledAboutItsCentre) {
    // 4 x 2, red left half, green right half; twice as large and a quarter turn clockwise it
    // stands 4 wide and 8 high around (400, 300), red on top (smoothly filtered, the two
    // colours blend in the two rows where they meet).
    const int image = load(4, 2, {red, red, green, green, red, red, green, green});
    DrawImageCentered(400, 300, 2.0, std::numbers::pi / 2, image, 1, 0);
    for (int x = 398; x < 402; ++x) {
        for (int y = 296; y < 299; ++y) {
            EXPECT_EQ(pixel(x, y), red) << x << "," << y;
            EXPECT_EQ(pixel(x, y + 5), green) << x << "," << y + 5;
        }
    }
    for (auto [x, y] : {std::pair{397, 300}, {402, 300}, {400, 295}, {400, 304}}) {
        EXPECT_EQ(pixel(x, y), black) << x << "," << y;
    }
}

// A picture drawn at its own size and unturned keeps its exact pixels; scaled or turned it is
// filtered smoothly, so a count-down numeral at five times its size has soft edges, not steps.
TEST_F(picturesTest, ScaledOrTurnedPicturesAreFilteredSmoothly) {
    std::vector<std::uint32_t> checks;
    for (int i = 0; i < 64; ++i) {
        checks.push_back((i % 8 + i / 8) % 2 == 0 ? red : green);
    }
    const int image = load(8, 8, checks);
    const struct {
        double scale, angle;
        bool smooth;
    } table[] = {{1.0, 0.0, false},
                 {5.0, 0.0, true},
                 {0.6, 0.0, true},
                 {1.0, 0.5, true},
                 {2.0, std::numbers::pi, true}};
    for (const auto& e : table) {
        ClearFrame();
        DrawImageCentered(400, 300, e.scale, e.angle, image, 1, 0);
        int blended = 0;
        for (std::uint32_t p : screen()) {
            blended += p != red && p != green && p != black ? 1 : 0;
        }
        EXPECT_EQ(blended > 0, e.smooth) << e.scale << " " << e.angle << ": " << blended;
    }
}

TEST_F(picturesTest, FlipMirrorsLeftAndRight) {
    const int image = load(2, 1, {red, green});
    DrawImageCentered(100, 100, 1.0, 0.0, image, 1, 0);
    DrawImageCentered(200, 100, 1.0, 0.0, image, 1, 1);
    EXPECT_EQ(pixel(99, 100), red);
    EXPECT_EQ(pixel(100, 100), green);
    EXPECT_EQ(pixel(199, 100), green);
    EXPECT_EQ(pixel(200, 100), red);
}

TEST_F(picturesTest, TransparentPixelsShowWhatLiesBelowOnlyWhenBlending) {
    const int image = load(2, 1, {red, 0x0000FF00u});  // the right pixel is fully transparent
    DrawRectangle(0, 0, 800, 600, RGBColor(255, 255, 255), 1);
    DrawImageCentered(100, 100, 1.0, 0.0, image, 1, 0);
    DrawImageCentered(200, 100, 1.0, 0.0, image, 0, 0);
    EXPECT_EQ(pixel(99, 100), red);
    EXPECT_EQ(pixel(100, 100), white);  // blended away
    EXPECT_EQ(pixel(199, 100), red);
    EXPECT_EQ(pixel(200, 100) & 0xFFFFFFu, 0x00FF00u);  // copied as it is

    PumpWindowMessages();  // and so it shows in the window, not blended with what lies behind
    std::vector<std::uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(sdlkit::readWindow(shown, w, h));
    ASSERT_EQ(w, 800);
    EXPECT_EQ(shown[100 * 800 + 200] & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(shown[100 * 800 + 100] & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(picturesTest, FourCornersStretchOverTheWholeScreen) {
    const int image = load(2, 2, {red, green, white, blue});
    DrawImageFourCorners(0, 0, 800, 0, 800, 600, 0, 600, image, 1);
    const auto& px = screen();
    int uncovered = 0;
    for (std::uint32_t p : px) {
        uncovered += p == black ? 1 : 0;
    }
    EXPECT_EQ(uncovered, 0);
    EXPECT_EQ(pixel(0, 0), red);
    EXPECT_EQ(pixel(799, 0), green);
    EXPECT_EQ(pixel(0, 599), white);
    EXPECT_EQ(pixel(799, 599), blue);
}

// Corners along the screen's axes are drawn as a copy, any others through triangles: each must
// cover exactly the place the corners give, mirrored or turned as they say.
TEST_F(picturesTest, FourCornersPlaceStretchMirrorAndTurnThePicture) {
    // 8 x 2, red left half, green right half: stretched, each pixel spans 25 screen pixels, and
    // the smooth filter blends the two colours only near the middle.
    std::vector<std::uint32_t> halves;
    for (int i = 0; i < 16; ++i) {
        halves.push_back(i % 8 < 4 ? red : green);
    }
    const int image = load(8, 2, halves);
    DrawRectangle(0, 0, 800, 600, RGBColor(255, 255, 255), 1);
    DrawImageFourCorners(100, 50, 300, 50, 300, 150, 100, 150, image, 1);    // stretched
    DrawImageFourCorners(700, 50, 500, 50, 500, 150, 700, 150, image, 1);    // mirrored
    DrawImageFourCorners(400, 300, 400, 500, 300, 500, 300, 300, image, 1);  // a quarter turn
    const struct {
        int x, y;
        std::uint32_t expected;
    } checks[] = {{99, 100, white},  {100, 50, red},    {180, 149, red},   {220, 100, green},
                  {299, 149, green}, {300, 100, white}, {100, 150, white}, {699, 100, red},
                  {500, 100, green}, {499, 100, white}, {600, 150, white}, {350, 320, red},
                  {350, 480, green}, {350, 290, white}, {410, 400, white}};
    for (const auto& c : checks) {
        EXPECT_EQ(pixel(c.x, c.y), c.expected) << "at " << c.x << ", " << c.y;
    }
}

// A frame picture's empty middle is skipped when it is drawn unscaled: what shows must be the same
// as drawing all of it, a half-transparent pixel alone in the middle included.
TEST_F(picturesTest, AnUnscaledFramePictureDrawsAsAWholeOne) {
    constexpr int w = 128, h = 96;  // four by three tiles of the kit's skipping
    std::vector<std::uint32_t> argb(w * h, 0x00000000u);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) {
                argb[y * w + x] = red;
            }
        }
    }
    argb[40 * w + 40] = 0x8000FF00u;  // a half-transparent green dot in a middle tile
    const int image = load(w, h, argb);
    const auto drawOver = [&](bool fourCorners) {
        ClearFrame();
        DrawRectangle(0, 0, 800, 600, RGBColor(255, 255, 255), 1);
        if (fourCorners) {
            DrawImageFourCorners(100, 50, 100 + w, 50, 100 + w, 50 + h, 100, 50 + h, image, 1);
        } else {
            DrawImageCentered(100 + w / 2, 50 + h / 2, 1.0, 0.0, image, 1, 0);
        }
        return screen();
    };
    const std::vector<std::uint32_t> whole = drawOver(false);
    const std::vector<std::uint32_t> skipping = drawOver(true);
    EXPECT_EQ(pixel(100, 50), red);
    EXPECT_EQ(pixel(100 + w - 1, 50 + h - 1), red);
    EXPECT_EQ(pixel(100 + 80, 50 + 40), white);  // the empty middle shows what lies below
    EXPECT_NE(pixel(140, 90), white);            // the dot is not lost with its empty tile-mates
    EXPECT_TRUE(whole == skipping);
}

// A frame begun by ClearFrame is black wherever nothing was drawn on it, whatever the frame
// before left and whatever the frame's first drawing covers.
TEST_F(picturesTest, EachFrameStartsBlackUnderWhatItDraws) {
    const int whitePicture = load(8, 6, std::vector<std::uint32_t>(48, white));
    const int halfSeen = load(2, 1, {red, 0x0000FF00u});  // the right half transparent green
    const auto whiteScreen = [&] {
        ClearFrame();
        DrawImageFourCorners(0, 0, 800, 0, 800, 600, 0, 600, whitePicture, 1);
        ASSERT_EQ(pixel(400, 300), white);
    };

    whiteScreen();
    ClearFrame();
    EXPECT_EQ(pixel(400, 300), black) << "nothing drawn";

    whiteScreen();
    ClearFrame();
    DrawImageFourCorners(0, 100, 800, 100, 800, 200, 0, 200, whitePicture, 1);
    EXPECT_EQ(pixel(400, 50), black) << "above an opaque band";
    EXPECT_EQ(pixel(400, 150), white);
    EXPECT_EQ(pixel(400, 250), black) << "below an opaque band";

    whiteScreen();
    ClearFrame();
    DrawImageFourCorners(0, 0, 800, 0, 800, 600, 0, 600, halfSeen, 1);
    EXPECT_EQ(pixel(100, 300), red);
    EXPECT_EQ(pixel(700, 300), black) << "under the transparent half";

    whiteScreen();
    ClearFrame();
    DrawImageFourCorners(0, 0, 800, 0, 800, 600, 0, 600, halfSeen, 0);
    EXPECT_EQ(pixel(100, 300), red);
    EXPECT_EQ(pixel(700, 300) & 0xFFFFFFu, 0x00FF00u) << "copied as it is";
}

}  // namespace
}  // namespace sdl_tests
