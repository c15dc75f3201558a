// The SDL kit's window at other sizes than the drawing screen: the frame shown scaled with
// black bars, the mouse mapped to screen pixels, and the full-screen toggle keys.
#include <SDL.h>
#include <gtest/gtest.h>

#include "tests/sdl/sdlFixture.h"

namespace sdl_tests {
namespace {

class scaledWindowTest : public sdlKitTest {
  protected:
    void resize(int w, int h) {
        SDL_SetWindowSize(sdlkit::window(), w, h);
        PumpWindowMessages();
    }
    // Draws a white screen with a red top-left pixel, shows it and reads the window. The frame
    // begins with ClearFrame, as every frame of the game does.
    std::vector<std::uint32_t> showMarkedFrame(int& w, int& h) {
        ClearFrame();
        DrawRectangle(0, 0, 800, 600, RGBColor(255, 255, 255), 1);
        DrawRectangle(0, 0, 1, 1, RGBColor(255, 0, 0), 1);
        PumpWindowMessages();
        std::vector<std::uint32_t> shown;
        EXPECT_TRUE(sdlkit::readWindow(shown, w, h));
        return shown;
    }
    static bool fullScreen() {
        return (SDL_GetWindowFlags(sdlkit::window()) & SDL_WINDOW_FULLSCREEN) != 0;
    }
};

TEST_F(scaledWindowTest, AWiderWindowShowsTheFrameBetweenBlackBars) {
    resize(1000, 600);
    int w = 0, h = 0;
    const auto shown = showMarkedFrame(w, h);
    ASSERT_EQ(w, 1000);
    ASSERT_EQ(h, 600);
    auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * w + x]; };
    EXPECT_EQ(at(99, 300), black);
    EXPECT_EQ(at(100, 0), 0xFFFF0000u);
    EXPECT_EQ(at(101, 0), 0xFFFFFFFFu);
    EXPECT_EQ(at(899, 599), 0xFFFFFFFFu);
    EXPECT_EQ(at(900, 300), black);
}

TEST_F(scaledWindowTest, ADoubleSizeWindowShowsEveryPixelTwiceAsLarge) {
    resize(1600, 1200);
    int w = 0, h = 0;
    const auto shown = showMarkedFrame(w, h);
    ASSERT_EQ(w, 1600);
    auto at = [&](int x, int y) { return shown[static_cast<std::size_t>(y) * w + x]; };
    EXPECT_EQ(at(1, 1), 0xFFFF0000u);
    EXPECT_EQ(at(2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(at(1599, 1199), 0xFFFFFFFFu);
}

TEST_F(scaledWindowTest, TheMouseIsReportedInScreenPixelsAlsoOverTheBars) {
    PumpWindowMessages();
    resize(1000, 600);  // nothing new drawn: the mapping follows the window without a frame
    for (auto [wx, sx] : {std::pair{50, -50}, {100, 0}, {500, 400}, {950, 850}}) {
        SDL_WarpMouseInWindow(sdlkit::window(), wx, 300);
        int x = 0, y = 0;
        QueryMousePos(&x, &y);
        EXPECT_EQ(x, sx) << "window x " << wx;
        EXPECT_EQ(y, 300);
    }
}

TEST_F(scaledWindowTest, F11AndAltEnterToggleFullScreen) {
    auto press = [](SDL_Scancode key, Uint16 mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        PumpWindowMessages();
    };
    ASSERT_FALSE(fullScreen());
    press(SDL_SCANCODE_F11, KMOD_NONE);
    EXPECT_TRUE(fullScreen());
    press(SDL_SCANCODE_F11, KMOD_NONE);
    EXPECT_FALSE(fullScreen());
    press(SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_TRUE(fullScreen());
    press(SDL_SCANCODE_RETURN, KMOD_NONE);  // Enter alone does nothing
    EXPECT_TRUE(fullScreen());
    press(SDL_SCANCODE_KP_ENTER, KMOD_RALT);
    EXPECT_FALSE(fullScreen());
}

}  // namespace
}  // namespace sdl_tests
