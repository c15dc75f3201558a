// The rules every scene's frame loop follows: pacing to at least 16 ms a frame, and the
// shut-down that ends the program when the window is closed.
#pragma once

constexpr int frameMs = 16;  // the shortest frame: at most 62.5 frames a second

// Waits until frameMs have passed since frameStartTime; a late frame does not wait.
void syncFrame();

// Stops the music, releases every picture and sound and tears the kit down.
void shutDown();

// shutDown, then ends the program with status 0: the window was closed mid-scene.
[[noreturn]] void exitProgram();
// A harness that runs the game many times in one process (the recording fuzz target) ends a run
// there with a function of its own, which must not return (it throws back to the harness); null
// puts std::exit back.
void setProgramExit(void (*exitRun)());

// The top-of-frame Escape test: true (and sceneNo set to quit) when Escape is held.
bool escapeRequested();
