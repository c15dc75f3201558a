// State shared by the files of the SDL kit: the window, the renderer and the drawing screen,
// the input latches, and the calls by which its parts start and end together.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/sdl/drawList.h"
#include "platform/sdl/viewFit.h"

namespace sdlkit {

struct kitState {
    // Window settings, taken before PlatformInit.
    std::string caption = "Zuvelo";
    int screenWidth = 800;
    int screenHeight = 600;
    bool windowed = true;
    bool cursorVisible = true;

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen = nullptr;  // the drawing screen of scaled frames, made when first needed
    bool up = false;

    bool closeRequested = false;  // sticky: PumpWindowMessages answers -1 from then on
    bool inBackground = false;    // the window lost the input focus: the game pauses
    bool framePending = false;    // something was drawn since the last present
    bool clearPending = false;    // ClearFrame's black, not drawn yet (see coverOpaque)
    drawList drawing;             // the frame's drawing, for the renderer when it is shown
    bool direct = false;          // this frame is drawn straight into the window (shown unscaled)
    bool imageKept = false;       // the renderer keeps what it drew between frames (the CPU's)
    unsigned framesShown = 0;     // presents so far; the text cache ages its entries by it

    double eventsTakenAtMs = -1e9;  // nowMs() of the last pass over the window system's queue

    int latchedButtons = 0;  // MouseLeft/Right/Middle pressed since the last QueryMouseButtons
    bool escapeLatched = false;

    viewFit view;         // where the drawing screen sits in the window's drawable, as last shown
    int drawableW = 800;  // the window's size in real pixels, as last shown
    int drawableH = 600;
};

kitState& state();

// The kit's fine clock in milliseconds: the source of TickMs, with sub-millisecond precision.
double nowMs();
// Takes in every pending event: close requests, focus, button and key presses.
void processEvents();
// The same, except that the window system's queue is left alone when it was read a moment ago
// (the last pass of the wait that has just ended): a pass costs about 10 us, and paid after the
// wait it would lengthen every frame by that much. Events already taken in are still handled.
void processEventsUnlessFresh();
// Handles window events as they arrive, sleeping between them, until the moment untilMs of
// nowMs() (to within a millisecond before it).
void handleEventsUntil(double untilMs);
// Shows the drawing screen in the window if something was drawn since the last present.
void presentIfPending();
// Measures the window again and fits the drawing screen into it (after a resize).
void refreshView();
// At each ClearFrame, whose black it leaves pending: a frame shown unscaled is drawn straight into
// the window, which spares a full-screen copy per frame; any other goes to the drawing screen, to
// be scaled when shown.
void beginFrame();
// Marks the drawing screen as changed; every drawing operation calls it before it records its
// drawing, since it may first record ClearFrame's black.
void markDrawn();
// Hands the drawing recorded so far to the renderer: before a present or a read of the pixels,
// and before a texture that it may use is destroyed.
void flushDrawing();
// Called before a drawing that will cover box with opaque pixels, when it is the frame's first:
// ClearFrame's black is then drawn only where the box leaves the screen open. Most frames begin
// with a background over all or most of the screen, and clearing under it costs a full pass.
void coverOpaque(const SDL_Rect& box);
// While the window is in the background, waits handling events until it is active again or
// asked to close.
void waitWhileInBackground();

// Start-up and tear-down of the parts that own resources of their own.
void openAudio();
void closeAudio();
void closeText();      // frees every font and cached text, and the font engine
void dropStaleText();  // after each present: frees cached text not drawn for a while

}  // namespace sdlkit
