// The renderer the SDL kit chooses, and the GPU path against the CPU one: the GL renderer (here
// on the offscreen driver's software rasterizer) must show the game's picture as the software
// renderer does, within what filtering changes, and map the mouse the same way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/rendererChoice.h"
#include "platform/sdl/sdlTestAccess.h"
#include "tests/support/scratchDir.h"

namespace sdl_tests {
namespace {

TEST(rendererChoice, TellsCpuRasterizersFromGpus) {
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"GDI Generic", true},
        {nullptr, true},  // nothing to go by: the CPU path is safe everywhere
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (AMD Radeon Graphics)", false},
    };
    for (auto [name, cpu] : cases) {
        EXPECT_EQ(sdlkit::isSoftwareRasterizer(name), cpu) << (name ? name : "(none)");
    }
}

TEST(rendererChoice, RefusesAVideoDriverThatShowsNothingUnlessAskedFor) {
    struct {
        const char* driver;
        const char* asked;
        bool nowhere;
    } const cases[] = {
        {"x11", nullptr, false},           {"wayland", nullptr, false},
        {"offscreen", nullptr, true},  // SDL's fallback without a display
        {"dummy", nullptr, true},          {nullptr, nullptr, true},
        {"offscreen", "offscreen", false},  // the tests and tools ask for it
        {"dummy", "x11,dummy", false},     {"offscreen", "x11", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sdlkit::showsNowhere(c.driver, c.asked), c.nowhere)
            << (c.driver ? c.driver : "(none)") << " asked " << (c.asked ? c.asked : "(none)");
    }
}

// The kit started with SDL_RENDER_DRIVER as given (unset for nullopt), the tests' own choice put
// back afterwards.
class rendererTest : public ::testing::Test {
  protected:
    void TearDown() override {
        PlatformEnd();
        setenv("SDL_RENDER_DRIVER", "software", 1);
    }
    // The name of the renderer the kit started with.
    std::string start(std::optional<const char*> driver) {
        PlatformEnd();
        if (driver) {
            setenv("SDL_RENDER_DRIVER", *driver, 1);
        } else {
            unsetenv("SDL_RENDER_DRIVER");
        }
        SetScreenSize(800, 600, 32, 60);
        EXPECT_EQ(PlatformInit(), 0);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(SDL_GetRenderer(sdlkit::window()), &info);
        return info.name != nullptr ? info.name : "";
    }
    // Skips the test where GL cannot be had at all.
    void startGl() {
        if (start("opengl") != "opengl") {
            GTEST_SKIP() << "no OpenGL renderer here";
        }
    }
    // A title-like frame: background, shapes, pictures scaled, turned and stretched, text.
    std::vector<std::uint32_t> drawFrame() {
        const int logo = LoadImageFile("./pic/zu.png", 0);
        const int frame = LoadImageFile("./pic/back.png", 0);
        const int font = CreateFontToHandle(nullptr, 24, 3, -1, -1, -1, 0, -1, -1);
        ClearFrame();
        DrawRectangle(0, 0, 800, 600, RGBColor(240, 240, 100), 1);
        DrawDisc(600, 400, 40, RGBColor(200, 30, 30), 1);
        DrawTri(100, 500, 200, 420, 260, 560, RGBColor(30, 30, 200), 1);
        DrawImageCentered(200, 200, 1.0, 0.0, logo, 1, 0);
        DrawImageCentered(500, 250, 0.7, 0.5, logo, 1, 0);
        DrawTextFont(300, 450, "SCORE 12345", RGBColor(0, 0, 0), font, 0, 0);
        DrawImageFourCorners(0, 0, 800, 0, 800, 600, 0, 600, frame, 1);
        std::vector<std::uint32_t> shown;
        EXPECT_TRUE(sdlkit::readScreen(shown));
        return shown;
    }
    testing_support::scratchDir dir;  // the game's pictures under ./pic
};

TEST_F(rendererTest, AMachineWhoseGlIsDrawnByTheCpuGetsTheSoftwareRenderer) {
    // The offscreen driver's GL here is llvmpipe (or there is none): no GPU to be had.
    EXPECT_EQ(start(std::nullopt), "software");
}

TEST_F(rendererTest, TheEnvironmentStillChoosesEither) {
    EXPECT_EQ(start("software"), "software");
    startGl();
}

TEST_F(rendererTest, TheGlRendererShowsTheSamePictureWithinFiltering) {
    start("software");
    const auto cpu = drawFrame();
    startGl();
    const auto gl = drawFrame();
    ASSERT_EQ(cpu.size(), gl.size());
    // Edges of turned and scaled pictures and of shapes are sampled differently; anything more
    // (a missing picture, a wrong colour, a shifted or mirrored drawing) differs in many pixels.
    constexpr int closeEnough = 48;  // per colour channel, of 255
    std::size_t apart = 0;
    for (std::size_t i = 0; i < cpu.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>(cpu[i] >> shift & 0xFF);
            const int b = static_cast<int>(gl[i] >> shift & 0xFF);
            if (std::abs(a - b) > closeEnough) {
                ++apart;
                break;
            }
        }
    }
    // About 2,000 here; the logo picture left out alone would be over 10,000.
    EXPECT_LT(apart, cpu.size() / 100) << apart << " pixels apart";
}

TEST_F(rendererTest, TheMouseMapsTheSameWayWithEitherRenderer) {
    struct place {
        int windowW, windowH, mouseX, mouseY, screenX, screenY;
    };
    const place places[] = {
        {800, 600, 123, 456, 123, 456},   // unscaled
        {1000, 600, 50, 300, -50, 300},   // over the left bar
        {1000, 600, 950, 599, 850, 599},  // over the right bar
        {1600, 1200, 801, 1199, 400, 599},
    };
    for (const char* driver : {"software", "opengl"}) {
        if (start(driver) != driver) {
            continue;  // no GL here
        }
        for (const place& p : places) {
            SDL_SetWindowSize(sdlkit::window(), p.windowW, p.windowH);
            PumpWindowMessages();
            SDL_WarpMouseInWindow(sdlkit::window(), p.mouseX, p.mouseY);
            int x = 0, y = 0;
            QueryMousePos(&x, &y);
            EXPECT_EQ(x, p.screenX) << driver << " at " << p.windowW << " x " << p.windowH;
            EXPECT_EQ(y, p.screenY) << driver << " at " << p.windowW << " x " << p.windowH;
        }
    }
}

}  // namespace
}  // namespace sdl_tests
