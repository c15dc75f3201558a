// The SDL kit's window, input and time: close requests, whole frames shown once, latched clicks
// and keys, the mouse in screen pixels, the pause in the background, and waits that never end
// early.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/sdl/sdlFixture.h"

namespace sdl_tests {
namespace {

using windowTest = sdlKitTest;

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(sdlkit::window());
    return e;
}

void pushButton(Uint32 type, Uint8 button) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.windowID = SDL_GetWindowID(sdlkit::window());
    SDL_PushEvent(&e);
}

void pushKey(Uint32 type, SDL_Scancode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = key;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

TEST_F(windowTest, CloseRequestsAreAnsweredForEver) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Also right after a wait: its last pass over the events lets that pump skip the window
    // system, but not what is already queued.
    for (SDL_Event request : {quit, windowEvent(SDL_WINDOWEVENT_CLOSE)}) {
        for (bool afterWait : {false, true}) {
            PlatformEnd();
            ASSERT_EQ(PlatformInit(), 0);
            EXPECT_EQ(PumpWindowMessages(), 0);
            if (afterWait) {
                WaitMs(2);
            }
            SDL_PushEvent(&request);
            for (int call = 0; call < 3; ++call) {
                EXPECT_EQ(PumpWindowMessages(), -1)
                    << "call " << call << " after wait " << afterWait;
            }
        }
    }
}

TEST_F(windowTest, EachDrawnFrameIsShownOnce) {
    const unsigned before = sdlkit::framesShown();
    PumpWindowMessages();  // ClearFrame in SetUp drew a frame
    EXPECT_EQ(sdlkit::framesShown(), before + 1);
    PumpWindowMessages();  // nothing new drawn
    EXPECT_EQ(sdlkit::framesShown(), before + 1);
    DrawRectangle(0, 0, 10, 10, RGBColor(255, 0, 0), 1);
    WaitMs(1);  // shown before the wait, so not again at the pump
    EXPECT_EQ(sdlkit::framesShown(), before + 2);
    PumpWindowMessages();
    EXPECT_EQ(sdlkit::framesShown(), before + 2);
}

TEST_F(windowTest, AClickBetweenQueriesIsReportedOnce) {
    const std::pair<Uint8, int> buttons[] = {{SDL_BUTTON_LEFT, MouseLeft},
                                             {SDL_BUTTON_RIGHT, MouseRight},
                                             {SDL_BUTTON_MIDDLE, MouseMiddle}};
    for (auto [button, bit] : buttons) {
        EXPECT_EQ(QueryMouseButtons(), 0);
        pushButton(SDL_MOUSEBUTTONDOWN, button);
        pushButton(SDL_MOUSEBUTTONUP, button);
        PumpWindowMessages();
        EXPECT_EQ(QueryMouseButtons(), bit);
        EXPECT_EQ(QueryMouseButtons(), 0);
    }
}

TEST_F(windowTest, AnEscapeTapBetweenQueriesIsReportedOnce) {
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    pushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    PumpWindowMessages();
    EXPECT_EQ(KeyIsDown(2), 0);  // only Escape has a code
    EXPECT_EQ(KeyIsDown(KeyEscape), 1);
    EXPECT_EQ(KeyIsDown(KeyEscape), 0);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    PumpWindowMessages();
    EXPECT_EQ(KeyIsDown(KeyEscape), 0);
}

TEST_F(windowTest, MousePositionIsInScreenPixels) {
    for (auto [x, y] : {std::pair{0, 0}, {123, 456}, {799, 599}}) {
        SDL_WarpMouseInWindow(sdlkit::window(), x, y);
        int mx = -1, my = -1;
        EXPECT_EQ(QueryMousePos(&mx, &my), 0);
        EXPECT_EQ(mx, x);
        EXPECT_EQ(my, y);
    }
}

TEST_F(windowTest, DrawingAndKeyTestsWaitWhileTheWindowIsInTheBackground) {
    struct pauseCase {
        const char* operation;
        int (*call)();
        Uint8 wayBack;
    };
    // A close request ends the pause too, and for good: it comes last.
    const pauseCase cases[] = {
        {"ClearFrame", [] { return ClearFrame(); }, SDL_WINDOWEVENT_FOCUS_GAINED},
        {"KeyIsDown", [] { return KeyIsDown(KeyEscape); }, SDL_WINDOWEVENT_FOCUS_GAINED},
        {"ClearFrame", [] { return ClearFrame(); }, SDL_WINDOWEVENT_CLOSE},
    };
    for (const pauseCase& c : cases) {
        SDL_Event lost = windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        SDL_PushEvent(&lost);
        PumpWindowMessages();
        std::atomic<bool> released = false;
        std::thread other([&] {
            SDL_Delay(100);
            released = true;
            SDL_Event back = windowEvent(c.wayBack);
            SDL_PushEvent(&back);
        });
        c.call();
        EXPECT_TRUE(released) << c.operation << " went on in the background";
        other.join();
    }
    EXPECT_EQ(PumpWindowMessages(), -1);
}

TEST(platformInit, FailsWithTheReasonWhenThereIsNoVideo) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlatformInit(), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_NE(said.find("no-such-driver"), std::string::npos) << said;
    EXPECT_EQ(PlatformEnd(), 0);
    EXPECT_EQ(PumpWindowMessages(), 0);  // nothing up, nothing to do
}

void expectWaitsNeverEndEarly(const char* how) {
    for (int ms : {1, 2, 3, 5, 16, 17}) {
        for (int repeat = 0; repeat < 5; ++repeat) {  // the margin learns from each
            const Uint64 start = SDL_GetPerformanceCounter();
            WaitMs(ms);
            const Uint64 elapsed = SDL_GetPerformanceCounter() - start;
            EXPECT_GE(elapsed * 1000, static_cast<Uint64>(ms) * SDL_GetPerformanceFrequency())
                << ms << " ms " << how;
        }
    }
}

TEST(waitMs, NeverEndsEarly) {
    expectWaitsNeverEndEarly("without a window");
}

TEST_F(windowTest, WaitsNeverEndEarlyWhileEventsComeAndAreHandled) {
    // Events arriving mid-wait wake its event handling; none of them may end it early.
    std::atomic<bool> done = false;
    std::thread clicker([&] {
        while (!done) {
            pushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
            SDL_Delay(3);
        }
    });
    expectWaitsNeverEndEarly("with clicks coming");
    done = true;
    clicker.join();
    WaitMs(16);
    EXPECT_EQ(QueryMouseButtons() & MouseLeft, MouseLeft);  // taken in by the wait, no pump
}

}  // namespace
}  // namespace sdl_tests
