// Frames drawn by the CPU are redrawn only where they differ from the last one shown: whatever
// changes between two frames, the second must look exactly as if it had been drawn whole.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/sdl/sdlFixture.h"
#include "tests/support/pngWriter.h"

namespace sdl_tests {
namespace {

// Image handles from LoadImageFile, -1 when not loaded. A drawing may change them, so the second
// frame can free one picture and load another in its place.
struct pictures {
    int red = -1;
    int blue = -1;
};

using frameDrawing = std::function<void(pictures&)>;

struct framePair {
    const char* what;
    frameDrawing first;
    frameDrawing second;
    // A window size other than 800 x 600 has the 800 x 600 drawing screen scaled into it.
    int windowW = 800;
    int windowH = 600;
};

const Color yellow = RGBColor(240, 240, 100);

// Every frame starts the same way: black is owed by ClearFrame, then a yellow rectangle covers the
// whole screen.
void background(Color color) {
    ClearFrame();
    DrawRectangle(0, 0, 800, 600, color, 1);
}

// A frame of twelve discs over the yellow background, each moved by step: more changed areas
// than are drawn apart, some of them overlapping.
frameDrawing discs(int step) {
    // With step 7, disc 0 moves from (60, 80) to (67, 87) and the picture moves 21 pixels. Discs
    // of radius 30 set 60 apart and moved by 7 overlap both their old places and their neighbours.
    return [=](pictures& p) {
        background(yellow);
        for (int i = 0; i < 12; ++i) {
            DrawDisc(60 + i * 60 + step, 80 + (i % 3) * 200 + step, 30, RGBColor(20 * i, 0, 200),
                     1);
        }
        DrawImageCentered(40 + step * 3, 560, 1.0, 0.0, p.red, 1, 0);
    };
}

// A frame of the red picture over the yellow background.
frameDrawing redAt(int x, int y, double scale = 1.0, double angle = 0.0) {
    return [=](pictures& p) {
        background(yellow);
        DrawImageCentered(x, y, scale, angle, p.red, 1, 0);
    };
}

class changedAreaTest : public sdlKitTest {
  protected:
    // Shows each drawing as a frame of its own, and returns the window as the last one left it.
    std::vector<std::uint32_t> show(const std::vector<frameDrawing>& frames, int w, int h) {
        PlatformEnd();
        SetScreenSize(800, 600, 32, 60);
        EXPECT_EQ(PlatformInit(), 0);
        // Only the window is resized; the drawing screen stays at the 800 x 600 set just above.
        SDL_SetWindowSize(sdlkit::window(), w, h);
        PumpWindowMessages();
        pictures p{load("red.png", 0xFF0000FFu), load("blue.png", 0x0000FFFFu)};
        for (const frameDrawing& draw : frames) {
            draw(p);
            PumpWindowMessages();
        }
        std::vector<std::uint32_t> shown;
        int shownW = 0, shownH = 0;
        EXPECT_TRUE(sdlkit::readWindow(shown, shownW, shownH));
        return shown;
    }
    int load(const std::string& name, std::uint32_t rgba) {
        const std::string path = dir.file(name);
        // Each picture is a solid 40 x 30 block of the given RGBA colour.
        testing_support::writeSolidPng(path, 40, 30, rgba);
        return LoadImageFile(path.c_str(), 0);
    }
};

// Each pair is shown twice: both frames in order, then the second frame alone on a fresh platform.
// Any pixel that differs between the two results fails the case.
TEST_F(changedAreaTest, TheSecondFrameLooksAsIfDrawnWhole) {
    const framePair pairs[] = {
        {"a picture moved", redAt(100, 100), redAt(130, 110)},
        {"a picture turned further", redAt(300, 300, 2.0, 0.3), redAt(300, 300, 2.0, 1.2)},
        {"a picture freed and another loaded in its place", redAt(200, 200),
         [](pictures& p) {
             ReleaseImage(p.red, 0);
             p.red = -1;
             p.blue = LoadImageFile("blue.png", 0);  // may well take the freed one's address
             background(yellow);
             DrawImageCentered(200, 200, 1.0, 0.0, p.blue, 1, 0);
         }},
        {"a shape added between others",
         [](pictures&) {
             background(yellow);
             DrawRectangle(10, 10, 60, 60, RGBColor(0, 0, 0), 1);
             DrawRectangle(500, 400, 560, 460, RGBColor(0, 128, 0), 1);
         },
         [](pictures&) {
             background(yellow);
             DrawRectangle(10, 10, 60, 60, RGBColor(0, 0, 0), 1);
             DrawDisc(300, 200, 25, RGBColor(200, 0, 0), 1);
             DrawRectangle(500, 400, 560, 460, RGBColor(0, 128, 0), 1);
         }},
        {"a shape gone",
         [](pictures&) {
             background(yellow);
             DrawTri(100, 500, 200, 420, 260, 560, RGBColor(30, 30, 200), 1);
             DrawRectangle(700, 10, 760, 60, RGBColor(0, 0, 0), 1);
         },
         [](pictures&) {
             background(yellow);
             DrawRectangle(700, 10, 760, 60, RGBColor(0, 0, 0), 1);
         }},
        {"the background's colour", [](pictures&) { background(yellow); },
         [](pictures&) { background(RGBColor(20, 20, 60)); }},
        {"nothing drawn over the black", redAt(100, 100), [](pictures&) { ClearFrame(); }},
        {"the same frame again", redAt(400, 300, 1.5, 0.7), redAt(400, 300, 1.5, 0.7)},
        {"many shapes moved, apart and overlapping", discs(0), discs(7)},
        {"pictures moved at opposite corners",
         [](pictures& p) {
             background(yellow);
             DrawImageCentered(30, 20, 1.0, 0.0, p.red, 1, 0);
             DrawImageCentered(770, 580, 1.0, 0.0, p.blue, 1, 0);
         },
         [](pictures& p) {
             background(yellow);
             DrawImageCentered(35, 25, 1.0, 0.0, p.red, 1, 0);
             DrawImageCentered(760, 570, 1.0, 0.0, p.blue, 1, 0);
         }},
        {"a picture moved in a scaled window", redAt(100, 100), redAt(700, 500), 1000, 700},
    };
    for (const framePair& pair : pairs) {
        // The second frame here is drawn over the first, so it is redrawn only where it changed;
        // the run on the next line draws it whole.
        const auto changed = show({pair.first, pair.second}, pair.windowW, pair.windowH);
        const auto whole = show({pair.second}, pair.windowW, pair.windowH);
        ASSERT_EQ(changed.size(), whole.size()) << pair.what;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            differing += changed[i] != whole[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << pair.what;
    }
}

}  // namespace
}  // namespace sdl_tests
