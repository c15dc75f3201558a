// The colour marks as a colour-blind player sees them: targets of each colour and shape, the cue
// box in each of its six cues and the shade swatch are drawn through the SDL kit, the picture is
// passed through the standard simulations of protanopia, deuteranopia and tritanopia, and each
// colour must still be read from its mark's pixels; light and dark cues must still differ in
// lightness. ZUVELO_LOOK_DIR, when set, receives the simulated pictures to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/common.h"
#include "objects/colourMarks.h"
#include "objects/target.h"
#include "platform/platform.h"
#include "platform/sdl/sdlTestAccess.h"
#include "scenes/gameHud.h"
#include "scenes/que.h"
#include "tests/support/pngWriter.h"
#include "tests/support/scratchDir.h"

namespace {

using rgb = std::array<double, 3>;  // 0..255, as the screen holds it
using matrix = std::array<rgb, 3>;

struct vision {
    const char* name;
    matrix m;  // on linear RGB, at full severity (Machado, Oliveira and Fernandes 2009)
};

const vision visions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
};

double toLinear(double v) {
    v /= 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The screen's whole levels, turned linear once: a picture has half a million pixels.
double levelToLinear(int level) {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            t[i] = toLinear(i);
        }
        return t;
    }();
    return table[level];
}

double toScreen(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return 255.0 * (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
}

// A colour as seen with the vision, from its linear parts.
rgb seenAs(const vision& vis, const rgb& lin) {
    rgb out{};
    for (int i = 0; i < 3; ++i) {
        out[i] = toScreen(vis.m[i][0] * lin[0] + vis.m[i][1] * lin[1] + vis.m[i][2] * lin[2]);
    }
    return out;
}

rgb simulate(const vision& vis, rgb c) {
    return seenAs(vis, {toLinear(c[0]), toLinear(c[1]), toLinear(c[2])});
}

rgb ofColor(Color c) {
    return {double((c >> 16) & 255), double((c >> 8) & 255), double(c & 255)};
}

double luminance(rgb c) {
    return 0.2126 * toLinear(c[0]) + 0.7152 * toLinear(c[1]) + 0.0722 * toLinear(c[2]);
}

struct placed {
    int x, y, colorType, scale;
    markInk ink;
};

class colourMarksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetScreenSize(screenWidth, screenHeight, 32, 60);
        ASSERT_EQ(PlatformInit(), 0);
        loadCommonResources();
    }
    void TearDown() override {
        showColourMarks(false);
        PlatformEnd();
    }

    // Nine targets, the three shapes in each colour, over the field; the six cue boxes in the
    // top bar; the two shade swatches in the panel. Returns where each mark should be.
    std::vector<placed> drawScene() {
        std::vector<placed> marks;
        ClearFrame();
        DrawRectangle(0, 0, screenWidth, screenHeight, makeGamePalette().fieldColor, 1);
        for (int colorType = 1; colorType <= 3; ++colorType) {
            for (int shape = 0; shape < 3; ++shape) {
                const int x = 120 + shape * 90;
                const int y = 200 + (colorType - 1) * 120;
                makeShape(shape, x, y, colorType)->draw();
                marks.push_back({x, y, colorType, 1, markInk::light});
            }
        }
        for (int cue = 0; cue < 6; ++cue) {
            const int x = 60 + cue * 100;
            drawCueBox(cue, x, 60);
            marks.push_back({x, 60, cue / 2 + 1, 2, cue % 2 == 0 ? markInk::light : markInk::dark});
        }
        DrawRectangle(680, 0, 800, 600, makeGamePalette().panelColor, 1);
        drawShadeMark(720, 500, markInk::light);
        drawShadeMark(760, 500, markInk::dark);
        return marks;
    }

    static std::unique_ptr<target> makeShape(int shape, int x, int y, int colorType) {
        switch (shape) {
            case 0:
                return std::make_unique<targetCircle>(x, y, colorType, 0, 0);
            case 1:
                return std::make_unique<targetSquare>(x, y, colorType, 0, 90);
            default:
                return std::make_unique<targetTriangle>(x, y, colorType, 0, 270);
        }
    }

    // The cue box shows a random cue: the seed is searched for one that gives the cue wanted.
    static void drawCueBox(int cue, int x, int y) {
        for (unsigned seed = 1;; ++seed) {
            std::srand(seed);
            que box(x, y);
            if (box.getCue() == cue) {
                box.draw();
                return;
            }
        }
    }

    std::vector<rgb> simulatedScreen(const vision& vis) {
        std::vector<std::uint32_t> argb;
        EXPECT_TRUE(sdlkit::readScreen(argb));
        std::vector<rgb> out;
        out.reserve(argb.size());
        std::uint32_t last = 0xFFFFFFFF;  // runs of one colour are simulated once
        rgb lastSeen{};
        for (std::uint32_t p : argb) {
            if ((p & 0xFFFFFF) != last) {
                last = p & 0xFFFFFF;
                lastSeen = seenAs(
                    vis, {levelToLinear(int(last >> 16) & 255), levelToLinear(int(last >> 8) & 255),
                          levelToLinear(int(last) & 255)});
            }
            out.push_back(lastSeen);
        }
        return out;
    }

    // The mark read back: how many runs of its ink cross its middle row.
    static int barsOf(const std::vector<rgb>& screen, const placed& m) {
        auto isInk = [&](const rgb& c) {
            const bool white = c[0] >= 245 && c[1] >= 245 && c[2] >= 245;
            const bool black = c[0] <= 10 && c[1] <= 10 && c[2] <= 10;
            return m.ink == markInk::light ? white : black;
        };
        const int reach = 20 * m.scale;
        int runs = 0;
        bool inRun = false;
        for (int x = m.x - reach; x <= m.x + reach; ++x) {
            const bool ink = isInk(screen[static_cast<std::size_t>(m.y) * screenWidth + x]);
            runs += ink && !inRun ? 1 : 0;
            inRun = ink;
        }
        return runs;
    }

    static void keepForALook(const std::string& name, const std::vector<rgb>& screen) {
        const char* folder = std::getenv("ZUVELO_LOOK_DIR");
        if (folder == nullptr) {
            return;
        }
        std::vector<std::uint8_t> rgba;
        for (const rgb& c : screen) {
            rgba.insert(rgba.end(), {std::uint8_t(c[0] + 0.5), std::uint8_t(c[1] + 0.5),
                                     std::uint8_t(c[2] + 0.5), 255});
        }
        testing_support::writePng(std::string(folder) + "/" + name + ".png", screenWidth,
                                  screenHeight, rgba);
    }

    testing_support::scratchDir dir;
};

TEST_F(colourMarksTest, EachColourIsReadFromItsMarkUnderEveryColourVision) {
    showColourMarks(true);
    const std::vector<placed> marks = drawScene();
    for (const vision& vis : visions) {
        const std::vector<rgb> screen = simulatedScreen(vis);
        keepForALook(std::string("marks-") + vis.name, screen);
        for (const placed& m : marks) {
            EXPECT_EQ(barsOf(screen, m), m.colorType)
                << vis.name << ": the mark at " << m.x << ", " << m.y;
        }
        // The shade swatches: the light one white inside, the dark one black.
        EXPECT_GE(screen[500 * screenWidth + 720][1], 245.0) << vis.name;
        EXPECT_LE(screen[500 * screenWidth + 760][1], 10.0) << vis.name;
    }
}

TEST_F(colourMarksTest, WithoutTheOptionNothingIsMarked) {
    const std::vector<placed> marks = drawScene();
    const std::vector<rgb> screen = simulatedScreen(visions[0]);
    for (const placed& m : marks) {
        EXPECT_EQ(barsOf(screen, m), 0) << "the mark at " << m.x << ", " << m.y;
    }
    EXPECT_EQ(screen[500 * screenWidth + 720], ofColor(makeGamePalette().panelColor));
}

// Light and dark of each colour must differ in lightness under every colour vision, by at least
// the contrast asked of large text (3:1).
TEST_F(colourMarksTest, LightAndDarkCuesDifferInLightnessUnderEveryColourVision) {
    for (const vision& vis : visions) {
        for (int colour = 0; colour < 3; ++colour) {
            const double light = luminance(simulate(vis, ofColor(cueColors[2 * colour])));
            const double dark = luminance(simulate(vis, ofColor(cueColors[2 * colour + 1])));
            EXPECT_GE((light + 0.05) / (dark + 0.05), 3.0) << vis.name << ", colour " << colour;
        }
    }
}

}  // namespace
