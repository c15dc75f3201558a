// State shared by the files of the SDL kit: the window, the renderer and the drawing screen,
// the input latches, and the calls by which its parts start and end together.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/sdl/frameRecording.h"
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
    frameRecording frame;         // the frame's drawing, for the renderer when it is shown
    bool direct = false;          // this frame is drawn straight into the window (shown unscaled)
    bool imageKept = false;       // the renderer keeps what it drew between frames (the CPU's)
    unsigned framesShown = 0;     // presents so far; the text cache ages its entries by it

    double eventsTakenAtMs = -1e9;  // nowMs() of the last pass over the window system's queue

    int latchedButtons = 0;  // MouseLeft/Right/Middle pressed since the last QueryMouseButtons
    bool escapeLatched = false;

    viewFit view;         // where the drawing screen sits in the window's drawable, as last shown
    int drawableW = 800;  // the window's size in real pixels, as last measured
    int drawableH = 600;
    int windowW = 800;  // its size in the mouse's coordinates, as last measured
    int windowH = 600;
    int recordedW = 800;  // SDL's record of its size in pixels when it was last measured
    int recordedH = 600;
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
// Takes the window's sizes from the window system where SDL's record of them may be wrong.
void measureWindow();
// At each ClearFrame, whose black it leaves pending: a frame shown unscaled is drawn straight into
// the window, which spares a full-screen copy per frame; any other goes to the drawing screen, to
// be scaled when shown.
void beginFrame();
// Hands the drawing recorded so far to the renderer: before a present or a read of the pixels.
void flushDrawing();
// While the window is in the background, waits handling events until it is active again or
// asked to close.
void waitWhileInBackground();

// Start-up and tear-down of the parts that own resources of their own.
void openAudio();
void closeAudio();
void closeText();      // frees every font and cached text, and the font engine
void dropStaleText();  // after each present: frees cached text not drawn for a while

}  // namespace sdlkit
