// Text in the SDL kit: fonts sized by their cell height, the font limit, and where and how
// crisply a string lands on the drawing screen.
#include <gtest/gtest.h>

#include <vector>

#include "tests/sdl/sdlFixture.h"

namespace sdl_tests {
namespace {

const Color white = 0xFFFFFF;

int newFont(int size) {
    return CreateFontToHandle(nullptr, size, 3, -1, -1, -1, 0, -1, -1);
}

using textTest = sdlKitTest;

TEST_F(textTest, FontCellIsAsHighAsAsked) {
    for (int size : {12, 25, 60, 75, 100}) {
        const int font = newFont(size);
        ASSERT_NE(font, -1) << size;
        EXPECT_EQ(sdlkit::fontCellHeight(font), size);
    }
}

// The game asks for weight 300: a true Light face, not the ExtraLight (200) of some families,
// which is too thin to read on the side panel.
TEST_F(textTest, TheFaceIsATrueLight) {
    const int font = newFont(80);
    EXPECT_EQ(sdlkit::fontFaceName(font), "Open Sans Light");
}

TEST_F(textTest, TheFontAfterMaxFontsFailsUntilOneIsReleased) {
    std::vector<int> fonts;
    for (int i = 0; i < MaxFonts; ++i) {
        fonts.push_back(newFont(20));
        ASSERT_NE(fonts.back(), -1) << i;
    }
    EXPECT_EQ(newFont(20), -1);
    EXPECT_EQ(ReleaseFont(fonts[5]), 0);
    EXPECT_EQ(ReleaseFont(fonts[5]), -1);
    EXPECT_NE(newFont(20), -1);
}

TEST_F(textTest, TextSitsBelowRightOfItsPointInOnlyItsColour) {
    const int font = newFont(25);
    EXPECT_EQ(DrawTextFont(100, 50, "Rest", white, font, 0, 0), 0);
    const auto& px = screen();
    int lit = 0;
    int outside = 0;
    int blurred = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const std::uint32_t p = px[static_cast<std::size_t>(y) * 800 + x];
            if (p == black) {
                continue;
            }
            ++lit;
            outside += x < 100 || x >= 200 || y < 50 || y >= 75 ? 1 : 0;
            blurred += p != opaque(white) ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 50);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(blurred, 0);  // no smoothing: every glyph pixel is the text colour
}

TEST_F(textTest, FormattedTextDrawsLikeThePlainString) {
    const int font = newFont(40);
    DrawTextFont(10, 10, "3240", white, font, 0, 0);
    const auto plain = screen();
    ClearFrame();
    DrawTextFontFormat(10, 10, white, font, "%d", 3240);
    EXPECT_EQ(screen(), plain);
}

TEST_F(textTest, TheInfinitySignIsDrawn) {
    const int font = newFont(40);
    DrawTextFont(10, 10, "\u221E", white, font, 0, 0);
    int lit = 0;
    for (std::uint32_t p : screen()) {
        lit += p != black ? 1 : 0;
    }
    EXPECT_GT(lit, 20);
}

TEST_F(textTest, AReleasedOrInvalidFontDrawsNothing) {
    const int font = newFont(25);
    DrawTextFont(10, 10, "cached", white, font, 0, 0);
    ClearFrame();
    ReleaseFont(font);
    for (int stale : {font, -1, 999}) {
        EXPECT_EQ(DrawTextFont(10, 10, "cached", white, stale, 0, 0), -1);
    }
    for (std::uint32_t p : screen()) {
        ASSERT_EQ(p, black);
    }
}

// Releasing a font frees its cached strings, which this frame may already have drawn.
TEST_F(textTest, TextDrawnBeforeItsFontIsReleasedStaysOnTheFrame) {
    const int font = newFont(25);
    DrawTextFont(100, 50, "Rest", white, font, 0, 0);
    ReleaseFont(font);
    int lit = 0;
    for (std::uint32_t p : screen()) {
        lit += p == opaque(white) ? 1 : 0;
    }
    EXPECT_GT(lit, 50);
}

}  // namespace
}  // namespace sdl_tests
