// The test kit's controls: what a test uses to drive the game through platform.h without a
// screen, sound card or wall clock. Time moves only through WaitMs and advanceClock; input comes
// from a script asked once per frame; every draw, sound and music call is logged per frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace headless {

// The player's input during one frame. A frame ends at each PumpWindowMessages.
struct input {
    int mouseX = 400;
    int mouseY = 300;
    int buttons = 0;           // MouseLeft | MouseRight | MouseMiddle
    bool escape = false;       // KeyIsDown(KeyEscape)
    int backgroundMs = 0;      // the window is in the background this long: the game pauses once
    bool closeWindow = false;  // a close request arrives during this frame
};

// Input for frame number `frame` (0 for the first frame after reset).
using script = std::function<input(int frame)>;

// One logged kit call. args holds the numeric arguments in the order of the call; text the
// string argument (the formatted text, or the file of a sound, picture or music).
struct call {
    std::string name;
    std::vector<double> args;
    std::string text;
};

// Back to a fresh kit, up as after PlatformInit: clock at 0, frame 0, no input, empty logs, no
// handles, init succeeds, music of 60 s. Does not touch rand. As in the real kit, PlatformEnd
// frees every handle, and pictures, sounds, fonts and music fail until PlatformInit.
void reset();

// For checking a recording (zuvelo-replay): the game then takes every answer it acts on from
// the recording and nothing reads the log, so no call is logged and a picture is read only as
// far as its header (a file that is not a PNG, or is too large, still fails). reset() ends it.
void setCheckingOnly(bool on);

void setScript(script s);
void setInput(const input& in);  // the same input for every frame from now on
int frameNumber();               // frames ended so far

// Called at each PumpWindowMessages with the frame number and that frame's calls, before the log
// is cleared for the next frame.
void setFrameHook(std::function<void(int frame, const std::vector<call>& calls)> hook);
const std::vector<call>& currentFrameCalls();
const std::vector<call>& lastFrameCalls();

long long clockMs();
void advanceClock(long long ms);
void setClock(long long ms);
// The WaitMs calls since the last frame ended (PumpWindowMessages), in order: the tests read the
// waits of syncFrame here. Like the call log, only the current frame's are kept.
const std::vector<int>& waits();

// Makes the next PlatformInit fail.
void failInit(bool fail);
bool cursorVisible();
std::string windowCaption();

// Live handles, for checking that a scene releases what it loaded.
int liveImages();
int liveSounds();
int liveFonts();

// Every file named to HintImageFiles since reset, in order (the test kit decodes nothing ahead).
const std::vector<std::string>& hintedImageFiles();

// The file a live handle was loaded from ("" for an invalid one).
std::string imageFile(int image);
std::string soundFile(int sound);

// Music plays for this long after StartMusicFile (default 60000 ms of the virtual clock).
void setMusicLengthMs(int ms);
void endMusic();
std::string currentMusic();  // file of the music playing now, "" when none
int musicStarts();           // successful StartMusicFile calls since reset
int musicLoads();            // files StartMusicFile looked into, not known to fail, since reset

}  // namespace headless
