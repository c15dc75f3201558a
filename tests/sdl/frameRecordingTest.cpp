// The two rules of deferred drawing, held by the frame's recording for every drawing operation:
// the black owed by ClearFrame lands under whatever is drawn first, and only where an opaque box
// leaves the screen open; a texture handed over for destruction lives until the replay that
// may use it.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/sdl/frameRecording.h"
#include "tests/sdl/sdlFixture.h"

namespace sdl_tests {
namespace {

constexpr std::uint32_t white = 0xFFFFFFFFu;
constexpr std::uint32_t red = 0xFFFF0000u;

class frameRecordingTest : public sdlKitTest {
  protected:
    SDL_Renderer* renderer() { return SDL_GetRenderer(sdlkit::window()); }
    // Paints the drawing screen white straight through the renderer: what the black must cover.
    void paintWhite() {
        screen();  // the kit's own frame is replayed first
        SDL_SetRenderDrawColor(renderer(), 255, 255, 255, 255);
        SDL_RenderClear(renderer());
    }
};

TEST_F(frameRecordingTest, TheBlackOwedLandsWhereTheFirstOpaqueBoxLeavesTheScreenOpen) {
    const struct {
        const char* name;
        SDL_Rect box;
        bool opaque;
        std::uint32_t above, inside, left;  // at (400, 50), (400, 300), (5, 300)
    } cases[] = {
        {"a full-width band", {0, 100, 800, 400}, true, black, red, red},
        {"a box short of the edges", {100, 100, 600, 400}, true, black, red, black},
        {"a box drawn blended", {0, 100, 800, 400}, false, black, red, red},
    };
    for (const auto& c : cases) {
        paintWhite();
        sdlkit::frameRecording frame;
        frame.begin(800, 600);
        frame.draw(c.opaque ? &c.box : nullptr).fillRects(SDL_Color{255, 0, 0, 255}, &c.box, 1);
        frame.replay(renderer());
        EXPECT_EQ(pixel(400, 50), c.above) << c.name;
        EXPECT_EQ(pixel(400, 300), c.inside) << c.name;
        EXPECT_EQ(pixel(5, 300), c.left) << c.name;
    }
}

TEST_F(frameRecordingTest, ATextureHandedOverLivesUntilTheReplayThatDrawsIt) {
    paintWhite();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 2, 2);
    ASSERT_NE(texture, nullptr);
    const std::uint32_t pixels[4] = {red, red, red, red};
    SDL_UpdateTexture(texture, nullptr, pixels, 8);
    sdlkit::frameRecording frame;
    frame.draw().copy(texture, SDL_BLENDMODE_NONE, nullptr, SDL_Rect{10, 10, 20, 20});
    frame.destroyAfterReplay(texture);  // freed too early, the replay would read freed memory
    frame.replay(renderer());
    EXPECT_EQ(pixel(15, 15), red);
    EXPECT_EQ(pixel(40, 40), white);
}

}  // namespace
}  // namespace sdl_tests
