// The game's own pictures as the SDL kit shows them where the game draws them: the count-down
// sharp at five and four times, the hit mark readable on every colour a hit target can take,
// and the player's plate clear of the digits it frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/sdl/sdlFixture.h"

namespace sdl_tests {
namespace {

const Color field = 0x78AAF0;  // RGBColor(120, 170, 240), the game's field

int channel(std::uint32_t c, int shift) {
    return static_cast<int>(c >> shift & 0xFF);
}

// The relative luminance of a colour, for contrast ratios as the web's accessibility rules
// define them.
double luminance(std::uint32_t c) {
    double sum = 0;
    const double weights[3] = {0.0722, 0.7152, 0.2126};  // blue, green, red
    for (int i = 0; i < 3; ++i) {
        const double v = channel(c, i * 8) / 255.0;
        sum += weights[i] * (v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double contrast(std::uint32_t a, std::uint32_t b) {
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

class gamePicturesTest : public sdlKitTest {
  protected:
    testing_support::scratchDir withAssets{true};  // the game's pictures under ./pic
};

// Drawn at five and four times, the count-down shows its larger source pixel for pixel, not its
// small picture smoothed over five pixels at every edge.
TEST_F(gamePicturesTest, TheCountDownIsDrawnFromSourcesOfTheSizeItIsShown) {
    const struct {
        const char* file;
        const char* large;
        double scale;
    } cases[] = {{"./pic/1.png", "./pic/large/1.png", 5.0},
                 {"./pic/2.png", "./pic/large/2.png", 5.0},
                 {"./pic/3.png", "./pic/large/3.png", 5.0},
                 {"./pic/go.png", "./pic/large/go.png", 4.0}};
    for (const auto& c : cases) {
        const int picture = LoadImageFile(c.file, 0);
        const int large = LoadImageFile(c.large, 0);
        ASSERT_NE(picture, -1) << c.file;
        ASSERT_NE(large, -1) << c.large;
        ClearFrame();
        DrawRectangle(0, 0, 800, 600, field, 1);
        DrawImageCentered(340, 300, c.scale, 0.0, picture, 1, 0);
        const auto drawn = screen();
        ClearFrame();
        DrawRectangle(0, 0, 800, 600, field, 1);
        DrawImageCentered(340, 300, 1.0, 0.0, large, 1, 0);
        const auto& sharp = screen();
        std::size_t apart = 0;
        for (std::size_t i = 0; i < sharp.size(); ++i) {
            apart += drawn[i] != sharp[i] ? 1 : 0;
        }
        EXPECT_EQ(apart, 0u) << c.file << " at " << c.scale << "x";
        ReleaseImage(picture, 0);
        ReleaseImage(large, 0);
    }
}

TEST_F(gamePicturesTest, TheHitMarkOutlinesATargetOfAnyCueColourOnTheField) {
    const int mark = LoadImageFile("./pic/right.png", 0);
    ASSERT_NE(mark, -1);
    // The six cue colours a hit target is painted in.
    const Color cues[6] = {0xFF9696, 0x641414, 0x82FF82, 0x146414, 0x9696FF, 0x141464};
    for (Color cue : cues) {
        ClearFrame();
        DrawRectangle(0, 0, 800, 600, field, 1);
        DrawDisc(300, 300, 30, cue, 1);
        DrawImageCentered(300, 300, 1.0, 0.0, mark, 1, 0);
        // Along each of eight rays out from the target's centre, across its edge, some pixel
        // stands out clearly from the target's colour and some from the field's.
        for (int ray = 0; ray < 8; ++ray) {
            const double angle = ray * 3.141592653589793 / 4;
            double bestOnCue = 1;
            double bestOnField = 1;
            for (int r = 24; r <= 40; ++r) {
                const int x = 300 + static_cast<int>(std::lround(r * std::cos(angle)));
                const int y = 300 + static_cast<int>(std::lround(r * std::sin(angle)));
                const std::uint32_t p = pixel(x, y);
                bestOnCue = std::max(bestOnCue, contrast(p, opaque(cue)));
                bestOnField = std::max(bestOnField, contrast(p, opaque(field)));
            }
            EXPECT_GE(bestOnCue, 3.0) << std::hex << "cue " << cue << " ray " << ray;
            EXPECT_GE(bestOnField, 3.0) << std::hex << "cue " << cue << " ray " << ray;
        }
    }
}

TEST_F(gamePicturesTest, ThePlayersPlateKeepsClearOfTheDigitsItFrames) {
    const int mark = LoadImageFile("./pic/goko.png", 0);
    ASSERT_NE(mark, -1);
    const int fonts[2] = {CreateFontToHandle(nullptr, 100, 3, -1, -1, -1, 0, -1, -1),
                          CreateFontToHandle(nullptr, 75, 3, -1, -1, -1, 0, -1, -1)};
    constexpr int margin = 5;
    // Places 1 and 3 (one of each font), with scores of one, two and three digits, printed as the
    // score scene prints them: each digit in its column.
    const struct { int x, y, font; } places[] = {{200, 150, 0}, {266, 400, 1}};
    for (const auto& place : places) {
        for (int v : {8, 88, 188}) {
            ClearFrame();
            DrawImageCentered(place.x, place.y + 40, 1.2, 0.0, mark, 1, 0);
            const auto plate = screen();
            ClearFrame();
            const int font = fonts[place.font];
            if (v >= 100) {
                DrawTextFontFormat(place.x - 90, place.y, 0xFFFFFF, font, "%d", v / 100);
            }
            if (v >= 10) {
                DrawTextFontFormat(place.x - 45, place.y, 0xFFFFFF, font, "%d", (v / 10) % 10);
            }
            DrawTextFontFormat(place.x, place.y, 0xFFFFFF, font, "%d", v % 10);
            const auto& ink = screen();
            // Every pixel within the margin of the digits' ink is the plate's own plain middle.
            const std::uint32_t middle =
                plate[static_cast<std::size_t>(place.y + 48) * 800 + place.x - 20];
            int crowded = 0;
            for (int y = place.y - 40; y < place.y + 140; ++y) {
                for (int x = place.x - 140; x < place.x + 100; ++x) {
                    bool nearInk = false;
                    for (int dy = -margin; dy <= margin && !nearInk; ++dy) {
                        for (int dx = -margin; dx <= margin && !nearInk; ++dx) {
                            nearInk = ink[static_cast<std::size_t>(y + dy) * 800 + x + dx] != black;
                        }
                    }
                    crowded +=
                        nearInk && plate[static_cast<std::size_t>(y) * 800 + x] != middle ? 1 : 0;
                }
            }
            EXPECT_EQ(crowded, 0) << v << " at (" << place.x << ", " << place.y << ")";
        }
    }
}

}  // namespace
}  // namespace sdl_tests
